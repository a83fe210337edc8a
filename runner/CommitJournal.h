// The journal of a commit: its plan, on disk in the output folder from before its first rename
// until its last. A crash between leaves the journal, and the next command into the folder
// applies the plan from it (runner/CommitPlan.h). Also the staging folders' marker, by which
// a staging folder is known as the runner's.
#pragma once

#include "runner/CommitPlan.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace runner {

// Written in the staging folder, flushed, renamed into place and the folder flushed.
void writeJournal(const std::filesystem::path& folder, const CommitPlan& plan);
// None when the folder holds no journal; InputError for one that is a link, not a file, or
// not a journal the runner wrote.
std::optional<CommitPlan> readJournal(const std::filesystem::path& folder);
// Removed and the folder flushed: the commit is done, or undone.
void removeJournal(const std::filesystem::path& folder);

// Whether `staging` is a folder (not a link) holding the runner's marker.
bool isMarkedStaging(const std::filesystem::path& staging);
// Whether `staging` is a staging folder whose run died before its marker was written: named
// as the runner names them and holding nothing, or an empty marker alone.
bool isUnmarkedStaging(const std::filesystem::path& staging);
// Removes a staging folder, its marker last.
void removeStaging(const std::filesystem::path& staging, std::error_code& error);
// Writes the marker into a staging folder just made.
void markStaging(const std::filesystem::path& staging);

// Flushes a file or a folder to disk; 0 or the system's error number.
int syncPath(const std::filesystem::path& path);
// A file or a link, not a folder: what a commit may move.
bool isFileOrLink(const std::filesystem::path& path);
// A folder itself, not a link to one.
bool isFolder(const std::filesystem::path& path);

} // namespace runner
