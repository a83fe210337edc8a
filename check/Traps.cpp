/*
 * Puts what the lid-side check finds into the traps' common form: each finding goes through
 * TrapContext::warning, which adds where the scene set the plug and, when given, a scope.
 */
#include "check/Traps.h"

namespace check {

SceneWarning TrapContext::warning(const std::string& code, const std::string& plug, const std::string& what,
                                  const std::string& scope) const {
    SceneWarning found{code, origins.whereOf(plug), plug, what};
    found.scope = scope;
    return found;
}

std::vector<SceneWarning> lidSideTraps(const TrapContext& context) {
    std::vector<SceneWarning> found;
    for (const SceneWarning& side : context.lidSides.warnings(context.scene, context.facts.visited, context.node))
        found.push_back(context.warning(side.code, side.plug, side.what));
    return found;
}

} // namespace check
