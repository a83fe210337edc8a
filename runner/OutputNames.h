// The names a command writes into an output folder, relative to it: files by name and, for
// the commands that play frames, every geo<g>_frame<n>.obj. The folder's mechanics take them
// from the commands; together they are the runner's names, which a commit removes when it
// does not write them again.
#pragma once

#include <set>
#include <string>

namespace runner {

struct OutputNames {
    std::set<std::string> files; // "report.json", "rig/scene.json", ...
    bool frames = false;         // geo<g>_frame<n>.obj, whatever the padding

    bool covers(const std::string& name) const;
    // The folders the names put files in ("rig"), which the runner makes itself.
    std::set<std::string> folders() const;
    OutputNames& operator+=(const OutputNames& other);
};

// geo<digits>_frame<digits>.obj: the frames of any run.
bool isFrameFileName(const std::string& name);

// Every command's names together.
const OutputNames& runnerOutputNames();

// Whether `name`, a path relative to an output folder, is one a command of the runner writes.
bool isRunnerFile(const std::string& name);

} // namespace runner
