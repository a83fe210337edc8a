#include "runner/OutputFolder.h"

#include "scene/Errors.h"
#include "scene/Interruption.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace runner {

namespace fs = std::filesystem;

const char kOutputLockName[] = ".lidmorph.lock";

namespace {

// Staging folders are ".lidmorph-" and six letters or digits, as mkdtemp makes them.
const char kStagingPrefix[] = ".lidmorph-";
const std::size_t kStagingPrefixSize = sizeof kStagingPrefix - 1;

// The runner's files besides its frames: the run's and the demo's. A run removes those an
// earlier run wrote, so the runner stages no other name.
const char* const kRunnerFiles[] = {"report.json",          "preview.png",          "rig/scene.json", "rig/lids.obj",
                                    "rig/upper_closed.obj", "rig/lower_closed.obj", "rig/eye.obj"};

// A run whose lock file vanished under it, time and again, is a folder being deleted.
const int kLockAttempts = 100;

// Absolute and without a trailing separator, so that parent_path() goes up one folder.
fs::path absoluteFolder(const fs::path& folder, std::error_code& error) {
    fs::path path = fs::absolute(folder, error).lexically_normal();
    if (path.filename().empty() && path.has_parent_path()) path = path.parent_path();
    return path;
}

bool allDigits(const std::string& text, std::size_t from, std::size_t to) {
    if (from >= to) return false;
    for (std::size_t i = from; i < to; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// geo<digits>_frame<digits>.obj, whatever the padding: the frames of any run.
bool isFrameFileName(const std::string& name) {
    const std::size_t frame = name.find("_frame");
    return name.size() > 4 && name.rfind("geo", 0) == 0 && frame != std::string::npos &&
           name.compare(name.size() - 4, 4, ".obj") == 0 && allDigits(name, 3, frame) &&
           allDigits(name, frame + 6, name.size() - 4);
}

bool isStagingName(const std::string& name) {
    if (name.size() != kStagingPrefixSize + 6 || name.rfind(kStagingPrefix, 0) != 0) return false;
    return std::all_of(name.begin() + kStagingPrefixSize, name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// A file or a link, not a folder: what a commit may move. A folder of that name is the user's.
bool isFileOrLink(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    return !error && fs::exists(status) && !fs::is_directory(status);
}

// A folder itself, not a link to one.
bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

// The folders of `folder` that do not exist, outermost first.
std::vector<fs::path> missingFolders(const fs::path& folder, std::error_code& error) {
    std::vector<fs::path> missing;
    for (fs::path at = absoluteFolder(folder, error); !at.empty() && !error; at = at.parent_path()) {
        if (fs::exists(at, error)) break;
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

fs::path makeHiddenFolder(const fs::path& folder) {
    std::string pattern = (folder / (std::string(kStagingPrefix) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error(folder.string() + ": cannot write in the output folder: " + std::strerror(errno));
    }
    return pattern;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

} // namespace

bool isRunnerFile(const std::string& name) {
    if (isFrameFileName(name)) return true;
    return std::find(std::begin(kRunnerFiles), std::end(kRunnerFiles), name) != std::end(kRunnerFiles);
}

void checkOutputPath(const fs::path& folder) {
    std::error_code error;
    if (fs::exists(folder, error) && !fs::is_directory(folder, error)) {
        throw InputError(folder.string(), "the output path exists and is not a folder");
    }
}

OutputFolder::OutputFolder(const fs::path& folder) : m_folder(folder) {
    checkOutputPath(folder);
    try {
        lock();
        removeDeadStaging();
        m_staging = makeHiddenFolder(m_folder);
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
    if (error) throw InputError(m_folder.string(), "cannot create the output folder: " + error.message());
}

// The lock is the lock file's, not its name's: a run that ends removes the file while it holds
// it, so a run that locked a file no longer under that name tries again with the new one.
void OutputFolder::lock() {
    const fs::path path = m_folder / kOutputLockName;
    for (int attempt = 1;; ++attempt) {
        createFolder();
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            const int reason = errno;
            if (reason == ENOENT && attempt < kLockAttempts) continue; // the folder went meanwhile
            throw std::runtime_error(m_folder.string() +
                                     ": cannot write in the output folder: " + std::strerror(reason));
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int reason = errno;
            ::close(fd);
            if (reason == EWOULDBLOCK) throw InputError(m_folder.string(), "another run is writing into this folder");
            throw std::runtime_error(path.string() + ": cannot lock the output folder: " + std::strerror(reason));
        }
        if (sameFile(fd, path)) {
            m_lock = fd;
            return;
        }
        ::close(fd);
        if (attempt == kLockAttempts) throw std::runtime_error(path.string() + ": the lock file keeps vanishing");
    }
}

// Only the run that holds the lock has a staging folder, so any other one is a dead run's.
void OutputFolder::removeDeadStaging() {
    std::error_code error;
    std::vector<fs::path> dead;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder, error)) {
        if (isStagingName(entry.path().filename().string()) && isFolder(entry.path())) dead.push_back(entry.path());
    }
    if (error) throw std::runtime_error(m_folder.string() + ": cannot list the output folder: " + error.message());
    for (const fs::path& folder : dead) {
        fs::remove_all(folder, error);
        if (error) {
            throw std::runtime_error(folder.string() + ": cannot remove what a run that died left: " + error.message());
        }
    }
}

void OutputFolder::release() {
    std::error_code ignored;
    if (!m_staging.empty()) fs::remove_all(m_staging, ignored);
    if (!m_aside.empty()) fs::remove_all(m_aside, ignored);
    // Removed while still held, so that a run that opened this file meanwhile finds it gone
    // once it has the lock, and tries again.
    const fs::path lockFile = m_folder / kOutputLockName;
    if (m_lock >= 0 && sameFile(m_lock, lockFile)) fs::remove(lockFile, ignored);
    if (!m_committed) removeCreated();
    if (m_lock >= 0) ::close(m_lock);
    m_lock = -1;
}

// Only folders left empty go, from the output folder up to the outermost one made here.
void OutputFolder::removeCreated() {
    if (m_created.empty()) return;
    std::error_code error;
    const fs::path created = m_created;
    for (fs::path folder = absoluteFolder(m_folder, error); !error; folder = folder.parent_path()) {
        if (!fs::remove(folder, error) || folder == created || folder == folder.parent_path()) break;
    }
}

fs::path OutputFolder::stage(const std::string& name) {
    // A file of another name would outlive the next run into the folder.
    if (!isRunnerFile(name)) throw std::logic_error(name + ": not a name of the runner's files");
    stopIfInterrupted();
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

// The runner's files in the folder that this run did not write. A link named like a folder
// of the runner's is not followed.
std::vector<std::string> OutputFolder::leftoverFiles() const {
    std::set<std::string> found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder, error)) {
        const std::string name = entry.path().filename().string();
        if (isFrameFileName(name) && isFileOrLink(entry.path())) found.insert(name);
    }
    if (error) throw std::runtime_error(m_folder.string() + ": cannot list the output folder: " + error.message());
    for (const char* name : kRunnerFiles) {
        const fs::path parent = fs::path(name).parent_path();
        if ((parent.empty() || isFolder(m_folder / parent)) && isFileOrLink(m_folder / name)) found.insert(name);
    }
    std::vector<std::string> leftover;
    for (const std::string& name : found) {
        if (!m_written.count(name) && std::find(m_names.begin(), m_names.end(), name) == m_names.end())
            leftover.push_back(name);
    }
    return leftover;
}

// Three steps, each undone last first when a later one fails: the earlier files this run
// replaces or leaves out move aside into a hidden folder (the report first, so that no report
// is left describing frames that are on their way out), the staged files move in, and only
// then does the aside folder go.
void OutputFolder::commit() {
    const InterruptionsHeld held;
    const std::vector<std::string> leftover = leftoverFiles();
    std::vector<std::string> aside;
    for (const std::string& name : m_names)
        if (isFileOrLink(m_folder / name)) aside.push_back(name);
    aside.insert(aside.end(), leftover.begin(), leftover.end());
    std::stable_partition(aside.begin(), aside.end(), [](const std::string& name) { return name == "report.json"; });
    if (!aside.empty()) m_aside = makeHiddenFolder(m_folder);

    struct Step {
        enum Kind { kMovedAside, kMadeFolder, kPutInPlace } kind;
        fs::path path;  // in the output folder
        fs::path aside; // where it went, for kMovedAside
    };
    std::vector<Step> done;
    std::string failure;
    for (const std::string& name : aside) {
        std::error_code error;
        fs::create_directories((m_aside / name).parent_path(), error);
        if (!error) fs::rename(m_folder / name, m_aside / name, error);
        if (error) {
            failure = (m_folder / name).string() + ": cannot move the earlier file aside: " + error.message();
            break;
        }
        done.push_back({Step::kMovedAside, m_folder / name, m_aside / name});
    }
    for (std::size_t i = 0; failure.empty() && i < m_names.size(); ++i) {
        const fs::path target = m_folder / m_names[i];
        std::error_code error;
        for (const fs::path& folder : missingFolders(target.parent_path(), error)) {
            if (error) break;
            if (fs::create_directory(folder, error)) done.push_back({Step::kMadeFolder, folder, {}});
            if (error) break;
        }
        if (!error) fs::rename(m_staging / m_names[i], target, error);
        if (error) {
            failure = target.string() + ": cannot put the file in place: " + error.message();
            break;
        }
        done.push_back({Step::kPutInPlace, target, {}});
    }

    if (failure.empty()) {
        m_committed = true;
        m_written.insert(m_names.begin(), m_names.end());
        m_names.clear();
        std::error_code ignored;
        // A folder of the runner's that only leftovers were in goes with them.
        for (const std::string& name : leftover) {
            const fs::path parent = fs::path(name).parent_path();
            if (!parent.empty()) fs::remove(m_folder / parent, ignored);
        }
        fs::remove_all(m_aside, ignored);
        m_aside.clear();
        return;
    }

    std::vector<std::string> stays, lacks;
    for (auto step = done.rbegin(); step != done.rend(); ++step) {
        std::error_code error;
        if (step->kind == Step::kMovedAside) {
            fs::rename(step->aside, step->path, error);
            if (error) {
                lacks.push_back(step->path.string() + " (kept as " + step->aside.string() +
                                " until the next run into the folder)");
            }
        } else {
            fs::remove(step->path, error);
            if (error) stays.push_back(step->path.string());
        }
    }
    if (stays.empty() && lacks.empty()) throw std::runtime_error(failure + "; the output folder is as it was");
    std::vector<std::string> left;
    if (!stays.empty()) left.push_back("this run's " + joined(stays) + " stayed");
    if (!lacks.empty()) {
        left.push_back("the earlier " + joined(lacks) + " were not put back");
        // Kept for the user to take back from; the next run into the folder removes it.
        m_aside.clear();
    }
    throw std::runtime_error(failure + "; undoing that failed too: " + left.front() +
                             (left.size() > 1 ? " and " + left.back() : std::string()));
}

} // namespace runner
