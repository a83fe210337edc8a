// `lidmorph check`: a scene read as `run` reads it, and one warning per silent trap in it.
#pragma once

#include "runner/ExitStatus.h"

#include <string>
#include <vector>

namespace runner {

struct CheckOptions {
    std::string scene;
    std::string plugin; // empty: the default module
    bool json = false;
    std::vector<std::string> ignore; // warning codes to silence
};

// 0 clean (or every warning silenced), 1 warnings; bad input throws InputError as for `run`,
// or with `json` is printed as the report's "error" and gives kExitBadInput.
int checkCommand(const CheckOptions& options);

} // namespace runner
