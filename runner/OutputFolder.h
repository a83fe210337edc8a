// The folder a command writes into, holding one run and nothing else of the runner's. A run
// locks the folder while it writes (a second run into it is refused), finishes a commit that a
// crash interrupted, removes what runs that died left staged, writes its files under temporary
// names in a hidden staging folder and, at commit, puts them in place and removes the runner's
// files it did not write. A run that fails, is interrupted or cannot finish its commit leaves
// the folder as it was; one killed at any moment leaves the earlier run or, once its journal
// is down, a commit the next command into the folder finishes.
//
// Only the runner's own things are removed: a staging folder is the runner's when it holds
// the marker written as it was made, and dead when the lock is free. No link in the folder is
// followed for writing or removal.
#pragma once

#include "runner/CommitPlan.h"
#include "report/OutputNames.h"

#include <exception>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace runner {

class OutputFolder {
public:
    // Creates `folder` (and its parents) when missing, takes its lock, finishes a commit a
    // crash interrupted and removes the staging folders of runs that died. A `folder` that is a
    // link to a folder is read once, here: the command works in the folder it leads to. `writes` are the
    // names this command stages, `known` every name of the runner's: what the commit removes
    // when this run does not write it. Throws InputError when the folder cannot be created or
    // locked, another run is writing it, or a link stands where the command makes a folder.
    OutputFolder(const std::filesystem::path& folder, report::OutputNames writes,
                 report::OutputNames known = report::runnerOutputNames());
    // Any of the runner's names.
    explicit OutputFolder(const std::filesystem::path& folder);
    // Removes what was staged and the lock file; without a commit also the folders it
    // created: the output path is left as it was.
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Throws InputError, before anything is staged, when a file the command reads (the scene,
    // its meshes) is one the commit would replace or remove.
    void refuseToReplace(const std::vector<std::string>& readFiles) const;

    // The temporary path to write `name` to (a relative path inside the folder); the file
    // reaches its place at commit, in the order staged. Staging a name again moves it last.
    // `name` is one of `writes`. Throws Interrupted when the command was interrupted, and when
    // the folder to write the file in cannot be made.
    std::filesystem::path stage(const std::string& name);
    // Flushes the staged files to disk, writes the journal, then puts the staged files in place
    // and removes the files of the runner's naming that this run did not write. The file staged
    // last leaves first and arrives last. When a step fails, what was done is undone and the
    // error says so, or, should undoing fail too, says what is left where. Interruptions wait
    // until it is done.
    void commit();

    // `text` with each staging path in it named by the place its file goes to.
    std::string finalNames(const std::string& text) const;
    // Rethrows `failure` with the files it names by their places in the folder.
    [[noreturn]] void rethrowWithFinalNames(std::exception_ptr failure) const;

    const std::filesystem::path& folder() const { return m_folder; }

private:
    void createFolder();
    void refuseLinkedFolders() const;
    void makeStaging();
    void removeDeadStaging();
    std::vector<std::string> existingRunnerFiles() const;
    [[noreturn]] void undoFailedCommit(const CommitPlan& plan, const AppliedSteps& done, const std::string& failure);
    void release();
    void removeCreated();

    std::filesystem::path m_folder;
    report::OutputNames m_writes, m_known;
    std::filesystem::path m_created; // the outermost folder this one created; empty: none
    int m_lock = -1;                 // the lock file, held; -1: none
    bool m_committed = false;
    std::filesystem::path m_staging; // made with the first file staged
    std::vector<std::string> m_names;
    std::set<std::string> m_written; // committed already
};

// A command refuses an output path that is not a folder, or a link to nothing, before doing
// any work.
void checkOutputPath(const std::filesystem::path& folder);

// For a command that reads a run's folder (through a link, the folder it leads to): finishes a
// commit there that a crash interrupted, and waits, up to `seconds`, while a live run puts its
// files in place. Throws InputError past the wait, or when an interrupted commit cannot be
// finished here.
void settleRunFolder(const std::filesystem::path& folder, double seconds);

} // namespace runner
