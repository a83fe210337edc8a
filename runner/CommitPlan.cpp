/*
 * Carries out a commit by renames between the staging folder and the output folder, in a way that
 * can be repeated after a crash. PlanSteps opens both folders once and works relative to them,
 * opening each folder on the way without following links. applyCommitPlan moves earlier files
 * aside and then puts the staged ones in place, noting what it did; after it, the caller either
 * completes the plan, which flushes and then drops the journal, or undoes the noted steps.
 * finishInterruptedCommit takes the plan from the journal and only goes forward: apply, then
 * complete.
 */
#include "runner/CommitPlan.h"

#include "runner/CommitJournal.h"
#include "report/OutputNames.h"
#include "base/Errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <utility>

namespace runner {

namespace fs = std::filesystem;

namespace {

const char kFollowsNoLink[] = "is a link; the runner follows no link in its output folder";

// A descriptor closed when it goes.
class Descriptor {
public:
    // Takes the descriptor over; -1 stands for none, and is what a failed open leaves here.
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(Descriptor&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    // The swap hands the old descriptor to `other`, which closes it when it goes. This is how
    // reachFolder lets go of a parent once the child is open.
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// `name` should be a single part: O_NOFOLLOW guards only the last part of a path, and a link
// earlier in it would be followed.
int openFolderAt(int base, const char* name) {
    return ::openat(base, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Asked after a failed open, since a link may be reported there as "not a directory".
bool isLinkAt(int base, const char* name) {
    struct stat info {};
    return ::fstatat(base, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// A folder below an open one, reached a part at a time without following a link.
struct Reached {
    Descriptor fd;
    int error = 0;     // 0: reached
    // Set only together with ELOOP, so that a filled one means a link stood in the way.
    fs::path linkPart; // the part that is a link, relative to the base
};

// Opens `relative` below `base`. With `made`, a missing part is made and its name (relative
// to the base, prefixed by `madePrefix`) recorded.
Reached reachFolder(int base, const fs::path& relative, std::vector<std::string>* made = nullptr,
                    const fs::path& madePrefix = {}) {
    // Walks down one part at a time, holding only the folder reached so far. With "a/b" where only
    // "a" exists, it opens "a", makes "b" if `made` is given and records "a/b"; without `made` it
    // stops with ENOENT. An empty `relative` reaches the base itself. A ".." part would be walked
    // like any other, so `relative` must hold none.
    Reached reached;
    // A duplicate, because the walk closes what it leaves behind and the base belongs to the
    // caller.
    reached.fd = Descriptor(::dup(base));
    if (reached.fd.get() < 0) {
        reached.error = errno;
        return reached;
    }
    fs::path walked;
    for (const fs::path& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name == ".") continue;
        walked /= part;
        int fd = openFolderAt(reached.fd.get(), name.c_str());
        if (fd < 0 && errno == ENOENT && made) {
            // A folder that someone else made in the meantime (EEXIST) is used but not recorded,
            // so undoing will not remove it.
            if (::mkdirat(reached.fd.get(), name.c_str(), 0777) == 0) {
                made->push_back((madePrefix / walked).string());
            } else if (errno != EEXIST) {
                reached.error = errno;
                return reached;
            }
            fd = openFolderAt(reached.fd.get(), name.c_str());
        }
        if (fd < 0) {
            reached.error = errno;
            // Systems differ in the error for a link opened as a folder; both forms become ELOOP
            // here, and the callers need to look for one only.
            if (reached.error == ELOOP || (reached.error == ENOTDIR && isLinkAt(reached.fd.get(), name.c_str()))) {
                reached.error = ELOOP;
                reached.linkPart = walked;
            }
            return reached;
        }
        reached.fd = Descriptor(fd);
    }
    return reached;
}

enum class Entry { None, Folder, FileOrLink };

// FileOrLink stands for whatever is not a folder, and a link is not looked through. A failed look
// of any kind gives None.
Entry entryAt(int base, const std::string& name) {
    struct stat info {};
    if (::fstatat(base, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return Entry::None;
    return S_ISDIR(info.st_mode) ? Entry::Folder : Entry::FileOrLink;
}

std::string baseName(const std::string& name) { return fs::path(name).filename().string(); }
// For "a/b.obj" the parent is "a"; for "b.obj" it is empty, which reachFolder takes as the base.
fs::path parentOf(const std::string& name) { return fs::path(name).parent_path(); }

// The steps of one plan on one output folder. Both folders stay open for the object's life, so the
// steps keep to the same two folders even if a path is renamed meanwhile. The plan is held by
// reference and must outlive the object.
class PlanSteps {
public:
    PlanSteps(const fs::path& folder, const CommitPlan& plan) : m_folder(folder), m_plan(plan) {
        m_out = Descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (m_out.get() < 0) {
            const int code = errno;
            if (code == ELOOP) throw CommitStepFailed(folder.string() + ": " + kFollowsNoLink, folder.string());
            fail(folder, "cannot open the output folder", code);
        }
        // Opened below the output folder's descriptor, not by a full path, so both belong to the
        // same folder.
        m_staging = Descriptor(openFolderAt(m_out.get(), plan.staging.c_str()));
        if (m_staging.get() < 0) {
            const int code = errno;
            fail(folder / plan.staging, "cannot open the staging folder", code);
        }
    }

    // Every name's path in the output folder, checked before the first step.
    void refuseLinks() const {
        std::vector<const std::vector<std::string>*> lists = {&m_plan.aside, &m_plan.place};
        // For files only the parent is checked: a link at the file's own name is moved or replaced
        // as itself, not followed.
        for (const std::vector<std::string>* list : lists) {
            // Nothing is made here, and errors other than a link are passed over; a missing folder
            // is normal before the first step.
            for (const std::string& name : *list) linkFree(reachFolder(m_out.get(), parentOf(name)));
        }
        // These names are folders, so the last part is checked too.
        for (const std::string& name : m_plan.emptied) linkFree(reachFolder(m_out.get(), name));
    }

    // The earlier file `name` into the staging folder: done once it is there, or when there is
    // no file at its name (a folder there is the user's, and stays).
    void moveAside(const std::string& name, AppliedSteps& done) const {
        const std::string base = baseName(name);
        // Folders made inside the staging folder go with it.
        std::vector<std::string> madeInStaging;
        const Reached to =
            reachFolder(m_staging.get(), fs::path(report::kEarlierFolderName) / parentOf(name), &madeInStaging);
        if (to.error != 0) stepFailed(name, "cannot move the earlier file aside", to, m_folder / m_plan.staging);
        // This look must come before the one at the output folder. After a crash with "a.obj" both
        // aside and replaced, the "a.obj" in the output folder is the new file; without this
        // return it would be moved over the earlier one.
        if (entryAt(to.fd.get(), base) != Entry::None) return;
        const Reached from = reachFolder(m_out.get(), parentOf(name));
        if (from.error == ENOENT || from.error == ENOTDIR) return; // no file at that name
        if (from.error != 0) stepFailed(name, "cannot move the earlier file aside", from, m_folder);
        // Nothing there, or a folder: no file to keep, and no step to note.
        if (entryAt(from.fd.get(), base) != Entry::FileOrLink) return;
        if (::renameat(from.fd.get(), base.c_str(), to.fd.get(), base.c_str()) != 0)
            fail(m_folder / name, "cannot move the earlier file aside", errno);
        // Noted only after the rename worked, so undo meets no step that was not done.
        done.steps.push_back({AppliedSteps::kMovedAside, name});
    }

    // The staged file `name` into the output folder, its folders made: done once the staging
    // folder no longer holds it.
    void putInPlace(const std::string& name, AppliedSteps& done) const {
        const std::string base = baseName(name);
        const Reached from = reachFolder(m_staging.get(), parentOf(name));
        // A staged file or folder that is gone was put in place before, so a repeated plan passes
        // it by.
        if (from.error == ENOENT) return;
        if (from.error != 0) stepFailed(name, "cannot put the file in place", from, m_folder / m_plan.staging);
        if (entryAt(from.fd.get(), base) == Entry::None) return;
        std::vector<std::string> made;
        const Reached to = reachFolder(m_out.get(), parentOf(name), &made);
        // Noted before the error is looked at, so that folders made on the way to a failure can
        // still be taken back.
        for (const std::string& folder : made) done.steps.push_back({AppliedSteps::kMadeFolder, folder});
        if (to.error != 0) stepFailed(name, "cannot put the file in place", to, m_folder);
        // The rename replaces a file already at the name; one worth keeping has to be in the
        // plan's aside list.
        if (::renameat(from.fd.get(), base.c_str(), to.fd.get(), base.c_str()) != 0)
            fail(m_folder / name, "cannot put the file in place", errno);
        done.steps.push_back({AppliedSteps::kPutInPlace, name});
    }

    // 0 or the system's reason.
    int flush(const fs::path& relative) const {
        const Reached reached = reachFolder(m_out.get(), relative);
        // A folder that does not exist has nothing to flush; after an undo, those the commit made
        // may be gone again.
        if (reached.error != 0) return reached.error == ENOENT ? 0 : reached.error;
        return ::fsync(reached.fd.get()) == 0 ? 0 : errno;
    }

    // Only an empty folder goes; one of the user's in it keeps it.
    void removeIfEmpty(const std::string& name) const {
        const Reached parent = reachFolder(m_out.get(), parentOf(name));
        // The system itself refuses to remove a folder that holds something, so no separate look
        // is needed. The result is dropped, as a folder that stays does no harm.
        if (parent.error == 0) ::unlinkat(parent.fd.get(), baseName(name).c_str(), AT_REMOVEDIR);
    }

    // Takes one step back; false when it cannot.
    bool undo(const AppliedSteps::Step& step) const {
        const std::string base = baseName(step.name);
        const Reached here = reachFolder(m_out.get(), parentOf(step.name));
        if (here.error != 0) return false;
        if (step.kind == AppliedSteps::kMovedAside) {
            // The same place moveAside used, reached this time without making folders. The rename
            // back replaces a file that still stands at the name.
            const Reached aside =
                reachFolder(m_staging.get(), fs::path(report::kEarlierFolderName) / parentOf(step.name));
            return aside.error == 0 && ::renameat(aside.fd.get(), base.c_str(), here.fd.get(), base.c_str()) == 0;
        }
        // A file put in place is deleted, not returned to the staging folder. A folder goes only
        // when empty, hence after the files in it.
        return ::unlinkat(here.fd.get(), base.c_str(), step.kind == AppliedSteps::kMadeFolder ? AT_REMOVEDIR : 0) == 0;
    }

private:
    // Lets other errors through: the step that needs the folder deals with them.
    void linkFree(const Reached& reached) const {
        if (!reached.linkPart.empty()) {
            const std::string link = (m_folder / reached.linkPart).string();
            throw CommitStepFailed(link + ": " + kFollowsNoLink, link);
        }
    }

    [[noreturn]] void stepFailed(const std::string& name, const std::string& what, const Reached& reached,
                                 const fs::path& base) const {
        // A link is named by its own path, below `base`; other errors name the file's place in the
        // output folder, even when the staging side failed.
        if (!reached.linkPart.empty()) {
            const std::string link = (base / reached.linkPart).string();
            throw CommitStepFailed(link + ": " + kFollowsNoLink, link);
        }
        fail(m_folder / name, what, reached.error);
    }

    [[noreturn]] static void fail(const fs::path& path, const std::string& what, int code) {
        throw CommitStepFailed(path.string() + ": " + what + ": " + std::strerror(code));
    }

    fs::path m_folder;
    const CommitPlan& m_plan;
    Descriptor m_out, m_staging;
};

// The folders a plan writes in: the output folder and those its files go into.
std::set<fs::path> foldersWritten(const CommitPlan& plan) {
    // The empty path stands for the output folder itself. Placing "a/b/x.obj" and "a/y.obj" gives
    // "", "a" and "a/b", each once.
    std::set<fs::path> folders = {fs::path()};
    for (const std::string& name : plan.place)
        for (fs::path parent = parentOf(name); !parent.empty(); parent = parent.parent_path()) folders.insert(parent);
    return folders;
}

} // namespace

// `done` grows as the steps are made, so when one throws it holds those before it, ready for
// undoCommitSteps. Aside comes first because a name may be in both lists: the earlier file has to
// leave before the staged one takes its place.
void applyCommitPlan(const fs::path& folder, const CommitPlan& plan, AppliedSteps& done) {
    const PlanSteps steps(folder, plan);
    steps.refuseLinks();
    for (const std::string& name : plan.aside) steps.moveAside(name, done);
    for (const std::string& name : plan.place) steps.putInPlace(name, done);
}

void completeCommitPlan(const fs::path& folder, const CommitPlan& plan) {
    {
        const PlanSteps steps(folder, plan);
        // The renames must be on disk before the journal goes, or a crash could lose them with no
        // plan left to repeat.
        for (const fs::path& written : foldersWritten(plan)) {
            if (const int code = steps.flush(written)) {
                throw std::runtime_error((written.empty() ? folder : folder / written).string() +
                                         ": cannot flush the folder to disk: " + std::strerror(code));
            }
        }
        // A folder of the runner's that only leftovers were in goes with them.
        for (const std::string& name : plan.emptied) steps.removeIfEmpty(name);
    }
    // From here on the commit counts as done. The journal goes before the staging folder it names:
    // the other way round, a crash between would leave a journal that finishInterruptedCommit
    // refuses.
    removeJournal(folder);
    std::error_code ignored;
    // A failure here changes nothing in the result, so it is not reported.
    removeStaging(folder / plan.staging, ignored);
}

// Tries every noted step even when some fail, and reports what could not be taken back. It does
// not touch the journal or the staging folder.
UndoLeft undoCommitSteps(const fs::path& folder, const CommitPlan& plan, const AppliedSteps& done) {
    UndoLeft left;
    // Stays empty when the folders cannot be opened; then each noted step is reported as left.
    std::optional<PlanSteps> steps;
    try {
        steps.emplace(folder, plan);
    } catch (const CommitStepFailed&) {
    }
    // Last step first: with "a" made and "a/x.obj" put in it, the file has to go before the folder
    // can.
    for (auto step = done.steps.rbegin(); step != done.steps.rend(); ++step) {
        if (steps && steps->undo(*step)) continue;
        if (step->kind == AppliedSteps::kMovedAside) {
            left.lacks.push_back((folder / step->name).string() + " (kept as " +
                                 (folder / plan.staging / report::kEarlierFolderName / step->name).string() +
                                 " until the next run into the folder)");
        } else {
            // Covers folders the commit made as well as its files.
            left.stays.push_back((folder / step->name).string());
        }
    }
    if (steps) {
        // Results are dropped here: the undo has gone as far as it can.
        for (const fs::path& written : foldersWritten(plan)) steps->flush(written);
    }
    return left;
}

void finishInterruptedCommit(const fs::path& folder) {
    const std::optional<CommitPlan> plan = readJournal(folder);
    if (!plan) return;
    const fs::path journal = folder / report::kCommitJournalName;
    const fs::path staging = folder / plan->staging;
    const char* const cannot = "the interrupted commit cannot be finished";
    struct stat info {};
    // Only a name that is truly not there is answered here; other failures fall to the marker
    // check below.
    if (::lstat(staging.c_str(), &info) != 0 && errno == ENOENT) {
        // The runner removes the staging folder only once its journal is gone: someone else took
        // the files the commit was to put in place.
        throw base::InputError(journal.string(),
                               "names " + plan->staging + ", which is not there; " + cannot +
                                   ": the folder may hold part of a run (remove the journal, and the next run into the "
                                   "folder writes it whole)");
    }
    // The journal alone does not decide where files are taken from: the folder it names must also
    // carry the marker.
    if (!isMarkedStaging(staging)) {
        throw base::InputError(journal.string(),
                               "names " + plan->staging + ", which is not a staging folder of the runner's; " + cannot);
    }
    // Filled but not used: a failure here is not undone, since steps made before the crash are not
    // in it and the plan can be applied again.
    AppliedSteps done;
    try {
        applyCommitPlan(folder, *plan, done);
        completeCommitPlan(folder, *plan);
    } catch (const CommitStepFailed& e) {
        // A link is the user's to remove, so it is reported as bad input. Other failed steps may
        // pass by themselves, and the journal stays for another try. Errors from the flush or the
        // journal's removal are of another type and go through unchanged.
        if (!e.link().empty()) throw base::InputError(e.link(), std::string(kFollowsNoLink) + "; " + cannot);
        throw std::runtime_error(std::string(e.what()) +
                                 "; the interrupted commit stays to be finished by the next run into the folder");
    }
}

} // namespace runner
