// The folder a command writes into, holding one run and nothing else of the runner's. A run
// locks the folder while it writes (a second run into it is refused), removes what runs that
// died left staged, writes its files under temporary names in a hidden staging folder and, at
// commit, puts them in place and removes the runner's files it did not write. A run that
// fails, is interrupted or cannot finish its commit leaves the folder as it was.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace runner {

// The lock file a run holds in its output folder while it writes (flock), removed when it ends.
extern const char kOutputLockName[];

class OutputFolder {
public:
    // Creates `folder` (and its parents) when missing, takes its lock and removes the staging
    // folders of runs that died. Throws InputError when the folder cannot be created or
    // another run is writing it.
    explicit OutputFolder(const std::filesystem::path& folder);
    // Removes what was staged and the lock file; without a commit also the folders it
    // created: the output path is left as it was.
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // The temporary path to write `name` to (a relative path inside the folder); the file
    // reaches its place at commit, in the order staged. Staging a name again moves it last.
    // `name` is one of the runner's (isRunnerFile). Throws Interrupted when the command was
    // interrupted, and when the folder to write the file in cannot be made.
    std::filesystem::path stage(const std::string& name);
    // Puts the staged files in place and removes the files of the runner's naming
    // (isRunnerFile) that this run did not write, all or nothing: when a step fails, what was
    // done is undone and the error says so, or, should undoing fail too, says what is left
    // where. Interruptions wait until it is done.
    void commit();

    const std::filesystem::path& folder() const { return m_folder; }

private:
    void createFolder();
    void lock();
    void removeDeadStaging();
    std::vector<std::string> leftoverFiles() const;
    void release();
    void removeCreated();

    std::filesystem::path m_folder;
    std::filesystem::path m_created; // the outermost folder this one created; empty: none
    int m_lock = -1;                 // the lock file, held; -1: none
    bool m_committed = false;
    std::filesystem::path m_staging;
    std::filesystem::path m_aside; // the files a commit replaces or removes, until it is done
    std::vector<std::string> m_names;
    std::set<std::string> m_written; // committed already
};

// Whether `name`, a path relative to an output folder, is one the runner writes:
// report.json, preview.png, geo<g>_frame<n>.obj and the demo's rig/ files.
bool isRunnerFile(const std::string& name);

// A command refuses an output path that exists and is not a folder before doing any work.
void checkOutputPath(const std::filesystem::path& folder);

} // namespace runner
