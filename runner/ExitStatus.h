// The command's exit statuses: how a failure ends the process.
#pragma once

namespace runner {

enum ExitStatus : int {
    kExitSuccess = 0,
    kExitFailure = 1,  // the command itself could not do its job: module, disk, a failed pass
    kExitBadInput = 2, // what the user gave is wrong: arguments, scene, mesh or plug
};

} // namespace runner
