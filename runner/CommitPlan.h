// A commit's plan and the one set of steps that carry it out. The run that commits and the
// next command after a crash apply a plan with the same code: each step first looks whether
// it was done (the file found where it goes, or gone from where it was) and otherwise does
// it, so that a plan applied again from any point ends as one applied once. No step follows a
// link inside the output folder: every folder on a step's path is opened without following
// one, and made where it is missing.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace runner {

struct CommitPlan {
    std::string staging;              // the staging folder's name in the output folder
    std::vector<std::string> aside;   // earlier files into the staging folder's earlier ones, in order
    std::vector<std::string> place;   // staged files put in place, in order
    std::vector<std::string> emptied; // folders of the runner's that only earlier files were in
};

// A step that could not be done. `what()` names the file's place in the output folder and the
// system's reason; `link()`, when a link stood on the step's path, names it.
class CommitStepFailed : public std::runtime_error {
public:
    CommitStepFailed(const std::string& what, std::string link = {})
        : std::runtime_error(what), m_link(std::move(link)) {}
    const std::string& link() const { return m_link; }

private:
    std::string m_link;
};

// What one application of a plan did, for the run whose step failed to take back.
struct AppliedSteps {
    enum Kind { kMovedAside, kMadeFolder, kPutInPlace };
    struct Step {
        Kind kind;
        std::string name; // relative to the output folder
    };
    std::vector<Step> steps;
};

// Refuses, before any step, a plan whose paths cross a link in the output folder; then does
// every step not done yet, in order: the earlier files aside, then the staged files in place,
// with the folders they go into. Throws CommitStepFailed.
void applyCommitPlan(const std::filesystem::path& folder, const CommitPlan& plan, AppliedSteps& done);

// Once every step is done: the folders written flushed, the folders only earlier files were
// in removed, the journal removed and then the staging folder with the earlier files. Throws
// when a folder cannot be flushed; the journal and the staging folder then stay, for the next
// command into the folder to finish.
void completeCommitPlan(const std::filesystem::path& folder, const CommitPlan& plan);

// What taking the steps back left: this run's files that stayed, and the earlier files not put
// back, each with where it is kept.
struct UndoLeft {
    std::vector<std::string> stays, lacks;
};
UndoLeft undoCommitSteps(const std::filesystem::path& folder, const CommitPlan& plan, const AppliedSteps& done);

// Finishes a commit a crash interrupted, from its journal, with the steps above; nothing when
// the folder holds no journal. Throws InputError for a journal the runner did not write, one
// naming a staging folder that is missing or not the runner's, or a path through a link;
// runtime_error when a step fails (the journal then stays). Call with the folder's lock held.
void finishInterruptedCommit(const std::filesystem::path& folder);

} // namespace runner
