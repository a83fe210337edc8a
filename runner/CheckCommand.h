// `lidmorph check`: a scene read as `run` reads it, and one warning per silent trap in it.
#pragma once

#include <string>

namespace runner {

struct CheckOptions {
    std::string scene;
    std::string plugin; // empty: the default module
    bool json = false;
};

// 0 clean, 1 warnings; bad input throws InputError as for `run`.
int checkCommand(const CheckOptions& options);

} // namespace runner
