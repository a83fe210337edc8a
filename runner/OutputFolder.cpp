#include "runner/OutputFolder.h"

#include "runner/CommitJournal.h"
#include "runner/CommitPlan.h"
#include "base/Errors.h"
#include "base/Interruption.h"
#include "meshio/TextOutput.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <mutex>
#include <thread>

namespace runner {

namespace fs = std::filesystem;

namespace {

// A run whose lock file vanished under it, time and again, is a folder being deleted.
const int kLockAttempts = 100;
// Flushing files one after another waits for the disk once per file; side by side, the file
// system writes them together.
const std::size_t kFlushThreads = 16;

// Absolute and without a trailing separator, so that parent_path() goes up one folder.
fs::path absoluteFolder(const fs::path& folder, std::error_code& error) {
    fs::path path = fs::absolute(folder, error).lexically_normal();
    if (path.filename().empty() && path.has_parent_path()) path = path.parent_path();
    return path;
}

bool isLink(const fs::path& path) {
    std::error_code error;
    return fs::is_symlink(fs::symlink_status(path, error));
}

// The folders of `folder` that do not exist, outermost first. A link, even to nothing, exists.
std::vector<fs::path> missingFolders(const fs::path& folder, std::error_code& error) {
    std::vector<fs::path> missing;
    for (fs::path at = absoluteFolder(folder, error); !at.empty() && !error; at = at.parent_path()) {
        std::error_code none;
        if (fs::exists(fs::symlink_status(at, none))) break;
        missing.insert(missing.begin(), at);
        if (at == at.root_path()) break;
    }
    return missing;
}

bool sameFile(int fd, const fs::path& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

// A folder the command cannot write in is bad input (status 2), but a full disk, by bytes or by
// inodes, is a write that failed (status 1), whichever step meets it.
[[noreturn]] void cannotWriteIn(const fs::path& folder, const std::string& what, int code) {
    const std::string text = what + ": " + std::strerror(code);
    if (code == ENOSPC || code == EDQUOT) throw std::runtime_error(folder.string() + ": " + text);
    throw base::InputError(folder.string(), text);
}

// The folder a command works in: the path as given or, when it is a link (a trailing separator
// aside), the folder it leads to, read once as the command starts, so that no later step meets
// the link.
fs::path workingFolder(const fs::path& folder) {
    fs::path bare = folder;
    while (bare.filename().empty() && bare.has_relative_path()) bare = bare.parent_path();
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(bare, error))) return folder;
    const fs::path target = fs::canonical(bare, error);
    return error ? folder : target;
}

enum class Locked { Yes, Busy };

// Takes the folder's lock, making the lock file when missing. The lock is the lock file's,
// not its name's: a run that ends removes the file while it holds it, so a run that locked a
// file no longer under that name tries again with the new one. `beforeOpen` runs before each
// attempt (the folder may have to be made again).
template <class BeforeOpen> Locked takeLock(const fs::path& folder, int& lockFd, BeforeOpen beforeOpen) {
    const fs::path path = folder / report::kOutputLockName;
    for (int attempt = 1;; ++attempt) {
        beforeOpen();
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            const int reason = errno;
            if (reason == ENOENT && attempt < kLockAttempts) continue; // the folder went meanwhile
            if (reason == ELOOP) {
                throw base::InputError(path.string(), "is a link; the runner's lock file is a file of its own, and the "
                                                      "runner follows no link in its output folder");
            }
            if (reason == EISDIR) throw base::InputError(path.string(), "is a folder, not the runner's lock file");
            cannotWriteIn(folder, "cannot write in the output folder", reason);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int reason = errno;
            ::close(fd);
            if (reason == EWOULDBLOCK) return Locked::Busy;
            throw base::InputError(path.string(),
                                   std::string("cannot lock the output folder: ") + std::strerror(reason));
        }
        if (sameFile(fd, path)) {
            lockFd = fd;
            return Locked::Yes;
        }
        ::close(fd);
        if (attempt == kLockAttempts) throw base::InputError(path.string(), "the lock file keeps vanishing");
    }
}

// Removed while still held, so that a run that opened this file meanwhile finds it gone once
// it has the lock, and tries again.
void releaseLock(const fs::path& folder, int& lockFd) {
    if (lockFd < 0) return;
    const fs::path lockFile = folder / report::kOutputLockName;
    std::error_code ignored;
    if (sameFile(lockFd, lockFile)) fs::remove(lockFile, ignored);
    ::close(lockFd);
    lockFd = -1;
}

// Flushes every file to disk, side by side; throws naming the file's place in the folder.
void flushFiles(const std::vector<fs::path>& files, const std::vector<std::string>& shown) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::size_t failedAt = 0;
    int failure = 0;
    std::mutex mutex;
    const auto work = [&] {
        for (std::size_t i = next++; i < files.size() && !failed; i = next++) {
            const int fd = ::open(files[i].c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            int code = fd < 0 ? errno : (::fdatasync(fd) == 0 ? 0 : errno);
            if (fd >= 0) ::close(fd);
            if (code != 0) {
                const std::lock_guard<std::mutex> lock(mutex);
                if (!failed.exchange(true)) {
                    failedAt = i;
                    failure = code;
                }
            }
        }
    };
    std::vector<std::thread> threads;
    const std::size_t count = std::min(kFlushThreads, (files.size() + 7) / 8);
    {
        // The helpers start with signals held, so that only the command's thread takes them.
        const base::InterruptionsHeld held;
        for (std::size_t t = 1; t < count; ++t) threads.emplace_back(work);
    }
    work();
    for (std::thread& thread : threads) thread.join();
    if (failed) {
        throw std::runtime_error(shown[failedAt] + ": cannot write the file to disk: " + std::strerror(failure));
    }
}

} // namespace

void checkOutputPath(const fs::path& folder) {
    std::error_code error;
    const fs::file_status own = fs::symlink_status(folder, error);
    if (!fs::exists(own)) return;
    const fs::file_status target = fs::status(folder, error);
    if (fs::is_symlink(own) && !fs::exists(target)) {
        throw base::InputError(folder.string(), "the output path is a link to nothing");
    }
    if (!fs::is_directory(target))
        throw base::InputError(folder.string(), "the output path exists and is not a folder");
}

OutputFolder::OutputFolder(const fs::path& folder) : OutputFolder(folder, report::runnerOutputNames()) {}

OutputFolder::OutputFolder(const fs::path& folder, report::OutputNames writes, report::OutputNames known)
    : m_folder(workingFolder(folder)), m_writes(std::move(writes)), m_known(std::move(known)) {
    m_known += m_writes;
    checkOutputPath(m_folder);
    try {
        if (takeLock(m_folder, m_lock, [&] { createFolder(); }) == Locked::Busy) {
            throw base::InputError(m_folder.string(), "another run is writing into this folder");
        }
        finishInterruptedCommit(m_folder);
        removeDeadStaging();
        refuseLinkedFolders();
    } catch (...) {
        release();
        throw;
    }
}

OutputFolder::~OutputFolder() { release(); }

void OutputFolder::createFolder() {
    std::error_code error;
    const std::vector<fs::path> missing = missingFolders(m_folder, error);
    if (!missing.empty() && m_created.empty()) m_created = missing.front();
    fs::create_directories(m_folder, error);
    if (error) cannotWriteIn(m_folder, "cannot create the output folder", error.value());
}

// A link where the command puts a folder would have its files written through it, elsewhere.
void OutputFolder::refuseLinkedFolders() const {
    for (const std::string& name : m_writes.folders()) {
        const fs::path path = m_folder / name;
        if (isLink(path)) {
            throw base::InputError(path.string(),
                                   "is a link where the run writes a folder; the runner follows no link in "
                                   "its output folder (remove the link, or write to another folder)");
        }
    }
}

// Only the run that holds the lock stages, so a marked staging folder is a dead run's; one
// without the marker is the user's, whatever its name, unless it holds nothing at all (a run
// killed between making it and marking it).
void OutputFolder::removeDeadStaging() {
    std::error_code error;
    std::vector<fs::path> dead;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder, error)) {
        if (report::hasStagingPrefix(entry.path().filename().string()) &&
            (isMarkedStaging(entry.path()) || isUnmarkedStaging(entry.path())))
            dead.push_back(entry.path());
    }
    if (error) throw std::runtime_error(m_folder.string() + ": cannot list the output folder: " + error.message());
    for (const fs::path& folder : dead) {
        removeStaging(folder, error);
        if (error) {
            throw std::runtime_error(folder.string() + ": cannot remove what a run that died left: " + error.message());
        }
    }
}

void OutputFolder::makeStaging() {
    std::string pattern = (m_folder / report::stagingFolderPattern()).string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error(m_folder.string() + ": cannot write in the output folder: " + std::strerror(errno));
    }
    m_staging = pattern;
    try {
        markStaging(m_staging);
    } catch (const std::exception& e) {
        std::error_code ignored;
        fs::remove_all(m_staging, ignored);
        m_staging.clear();
        // The reason alone: the marker's path is in a folder that is gone again.
        const meshio::FileWriteFailed* failed = dynamic_cast<const meshio::FileWriteFailed*>(&e);
        throw std::runtime_error(m_folder.string() + ": cannot write in the output folder: " +
                                 (failed ? std::strerror(failed->code()) : e.what()));
    }
}

void OutputFolder::release() {
    std::error_code ignored;
    if (!m_staging.empty()) removeStaging(m_staging, ignored);
    m_staging.clear();
    // The folders made go before the lock, so that no other run finds them empty meanwhile.
    if (!m_committed) removeCreated();
    releaseLock(m_folder, m_lock);
}

// Only folders left empty go, from the output folder up to the outermost one made here; the
// lock file goes first, while still held.
void OutputFolder::removeCreated() {
    if (m_created.empty()) return;
    std::error_code error;
    const fs::path lockFile = m_folder / report::kOutputLockName;
    if (m_lock >= 0 && sameFile(m_lock, lockFile)) fs::remove(lockFile, error);
    const fs::path created = m_created;
    for (fs::path folder = absoluteFolder(m_folder, error); !error; folder = folder.parent_path()) {
        // One that was never made (the disk filled as they were made) is passed over; one that
        // is not empty now holds someone else's, and keeps the folders above it.
        std::error_code none;
        const bool there = fs::exists(fs::symlink_status(folder, none));
        if (there && !fs::remove(folder, error)) break;
        if (folder == created || folder == folder.parent_path()) break;
    }
}

fs::path OutputFolder::stage(const std::string& name) {
    // A file of another name would outlive the next run into the folder.
    if (!m_writes.covers(name) || name.find('\n') != std::string::npos || name.empty() || name[0] == '.')
        throw std::logic_error(name + ": not a name of the files this command writes");
    base::stopIfInterrupted();
    if (m_staging.empty()) makeStaging();
    const fs::path path = m_staging / name;
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) {
        throw std::runtime_error((m_folder / name).string() +
                                 ": cannot make the folder to stage it in: " + error.message());
    }
    m_names.erase(std::remove(m_names.begin(), m_names.end(), name), m_names.end());
    m_names.push_back(name);
    return path;
}

// The runner's files in the folder: frames by listing it, the rest by name. Links are
// entries of their own (the commit replaces or removes the link), and a link named like a
// folder of the runner's is not looked into.
std::vector<std::string> OutputFolder::existingRunnerFiles() const {
    std::set<std::string> found;
    if (m_known.frames) {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_folder, error)) {
            const std::string name = entry.path().filename().string();
            if (report::isFrameFileName(name) && isFileOrLink(entry.path())) found.insert(name);
        }
        if (error) throw std::runtime_error(m_folder.string() + ": cannot list the output folder: " + error.message());
    }
    for (const std::string& name : m_known.files) {
        bool inFolders = true;
        for (fs::path parent = fs::path(name).parent_path(); !parent.empty() && inFolders;
             parent = parent.parent_path())
            inFolders = isFolder(m_folder / parent);
        if (inFolders && isFileOrLink(m_folder / name)) found.insert(name);
    }
    return {found.begin(), found.end()};
}

void OutputFolder::refuseToReplace(const std::vector<std::string>& readFiles) const {
    std::vector<std::pair<dev_t, ino_t>> ids;
    for (const std::string& name : existingRunnerFiles()) {
        struct stat info {};
        if (::lstat((m_folder / name).c_str(), &info) == 0) ids.emplace_back(info.st_dev, info.st_ino);
    }
    for (const std::string& file : readFiles) {
        struct stat info {};
        if (::stat(file.c_str(), &info) != 0) continue;
        if (std::find(ids.begin(), ids.end(), std::make_pair(info.st_dev, info.st_ino)) != ids.end()) {
            throw base::InputError(file, "the run reads this file and would replace or remove it in " +
                                             m_folder.string() + "; write the run to another folder");
        }
    }
}

std::string OutputFolder::finalNames(const std::string& text) const {
    if (m_staging.empty()) return text;
    const std::string staged = m_staging.string() + "/", final = m_folder.string() + "/";
    std::string result = text;
    for (std::size_t at = result.find(staged); at != std::string::npos; at = result.find(staged, at + final.size()))
        result.replace(at, staged.size(), final);
    return result;
}

void OutputFolder::rethrowWithFinalNames(std::exception_ptr failure) const {
    try {
        std::rethrow_exception(failure);
    } catch (const base::Interrupted&) {
        throw;
    } catch (const base::InputError& e) {
        throw base::InputError(finalNames(e.source()), finalNames(e.what()), e.position());
    } catch (const meshio::FileWriteFailed& e) {
        throw std::runtime_error(finalNames(e.what()));
    } catch (const std::logic_error&) {
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error(finalNames(e.what()));
    }
}

// Flushed, then journalled, then three steps, each undone last first when a later one fails:
// the earlier files this run replaces or leaves out move aside into the staging folder (the
// file staged last first, so that no report is left describing frames on their way out), the
// staged files move in, and only once the journal is gone do the earlier files go.
void OutputFolder::commit() {
    if (m_staging.empty()) makeStaging();
    // What the journal says goes in place must be on disk before the journal is.
    std::vector<fs::path> staged;
    std::vector<std::string> shown;
    std::set<fs::path> stagingFolders = {m_staging};
    for (const std::string& name : m_names) {
        staged.push_back(m_staging / name);
        shown.push_back((m_folder / name).string());
        for (fs::path parent = fs::path(name).parent_path(); !parent.empty(); parent = parent.parent_path())
            stagingFolders.insert(m_staging / parent);
    }
    flushFiles(staged, shown);
    for (const fs::path& folder : stagingFolders) {
        if (const int code = syncPath(folder)) {
            throw std::runtime_error(m_folder.string() +
                                     ": cannot write the run's files to disk: " + std::strerror(code));
        }
    }
    // Flushing takes a while and moves nothing: a signal until here still leaves the folder as
    // it was. From the journal on, the commit goes to its end.
    base::stopIfInterrupted();
    const base::InterruptionsHeld held;
    const std::vector<std::string> existing = existingRunnerFiles();
    std::vector<std::string> leftover;
    for (const std::string& name : existing) {
        if (!m_written.count(name) && std::find(m_names.begin(), m_names.end(), name) == m_names.end())
            leftover.push_back(name);
    }
    CommitPlan plan;
    plan.staging = m_staging.filename().string();
    plan.place = m_names;
    const std::string last = m_names.empty() ? std::string() : m_names.back();
    if (!last.empty() && isFileOrLink(m_folder / last)) plan.aside.push_back(last);
    for (const std::string& name : m_names)
        if (name != last && isFileOrLink(m_folder / name)) plan.aside.push_back(name);
    plan.aside.insert(plan.aside.end(), leftover.begin(), leftover.end());
    std::set<std::string> emptied;
    for (const std::string& name : leftover) {
        for (fs::path parent = fs::path(name).parent_path(); !parent.empty(); parent = parent.parent_path())
            emptied.insert(parent.string());
    }
    // Deepest first, so that a folder goes after the folders in it.
    plan.emptied.assign(emptied.rbegin(), emptied.rend());

    try {
        writeJournal(m_folder, plan);
    } catch (...) {
        // Nothing moved yet: a journal that may not be on disk whole must not outlive the run.
        std::error_code ignored;
        fs::remove(m_folder / report::kCommitJournalName, ignored);
        throw;
    }

    AppliedSteps done;
    try {
        applyCommitPlan(m_folder, plan, done);
    } catch (const CommitStepFailed& e) {
        undoFailedCommit(plan, done, e.what());
    }
    m_committed = true;
    m_written.insert(m_names.begin(), m_names.end());
    m_names.clear();
    try {
        completeCommitPlan(m_folder, plan);
    } catch (...) {
        // In place but perhaps not on disk: the journal and what it names stay for the next
        // command into the folder to finish.
        m_staging.clear();
        throw;
    }
    m_staging.clear();
}

void OutputFolder::undoFailedCommit(const CommitPlan& plan, const AppliedSteps& done, const std::string& failure) {
    const UndoLeft left = undoCommitSteps(m_folder, plan, done);
    // Undone (or as far as it goes): the journal must not finish a commit that failed.
    std::error_code ignored;
    fs::remove(m_folder / report::kCommitJournalName, ignored);
    syncPath(m_folder);
    if (left.stays.empty() && left.lacks.empty())
        throw std::runtime_error(failure + "; the output folder is as it was");
    std::vector<std::string> said;
    if (!left.stays.empty()) said.push_back("this run's " + joined(left.stays) + " stayed");
    if (!left.lacks.empty()) {
        said.push_back("the earlier " + joined(left.lacks) + " were not put back");
        // Kept for the user to take back from; the next run into the folder removes it.
        m_staging.clear();
    }
    throw std::runtime_error(failure + "; undoing that failed too: " + said.front() +
                             (said.size() > 1 ? " and " + said.back() : std::string()));
}

void settleRunFolder(const fs::path& given, double seconds) {
    const fs::path folder = workingFolder(given);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        struct stat info {};
        if (::lstat((folder / report::kCommitJournalName).c_str(), &info) != 0) return;
        int lock = -1;
        Locked locked = Locked::Busy;
        try {
            locked = takeLock(folder, lock, [] {});
        } catch (const base::InputError& e) {
            throw base::InputError(e.source(), std::string(e.what()) +
                                                   "; a commit that was interrupted there cannot be "
                                                   "finished before the folder is read");
        }
        if (locked == Locked::Yes) {
            try {
                finishInterruptedCommit(folder);
            } catch (...) {
                releaseLock(folder, lock);
                throw;
            }
            releaseLock(folder, lock);
            return;
        }
        // A live run is putting its files in place.
        if (std::chrono::steady_clock::now() > deadline) {
            char waited[32];
            std::snprintf(waited, sizeof waited, "%.0f", seconds);
            throw base::InputError(folder.string(),
                                   std::string("another run is putting its files in place here; gave up "
                                               "waiting after ") +
                                       waited + " s");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace runner
