#include "check/Traps.h"

namespace runner {

SceneWarning TrapContext::warning(const std::string& code, const std::string& plug, const std::string& what,
                                  const std::string& scope) const {
    SceneWarning found{code, origins.whereOf(plug), plug, what};
    found.scope = scope;
    return found;
}

} // namespace runner
