// The journal of a commit: what it moves, on disk in the output folder from before its first
// rename until its last. A crash between leaves the journal, and the next command into the
// folder finishes the moves from it: every step is a rename, and each file is found either
// where it was or where it goes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace runner {

// Inside a staging folder: the marker that proves it the runner's, and where the files a commit
// replaces or removes wait until it is done.
extern const char kStagingMarkerName[];
extern const char kEarlierFolderName[];

struct CommitPlan {
    std::string staging;              // the staging folder's name in the output folder
    std::vector<std::string> aside;   // earlier files into the staging folder's earlier ones, in order
    std::vector<std::string> place;   // staged files put in place, in order
    std::vector<std::string> emptied; // folders of the runner's that only earlier files were in
};

// Written in the staging folder, flushed, renamed into place and the folder flushed.
void writeJournal(const std::filesystem::path& folder, const CommitPlan& plan);
// None when the folder holds no journal; InputError for one that is a link, not a file, or
// not a journal the runner wrote.
std::optional<CommitPlan> readJournal(const std::filesystem::path& folder);
// Removed and the folder flushed: the commit is done, or undone.
void removeJournal(const std::filesystem::path& folder);

// Finishes the moves of an interrupted commit, skipping those done, then removes the journal
// and the staging folder with the earlier files. Call with the folder's lock held.
void finishCommit(const std::filesystem::path& folder, const CommitPlan& plan);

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
