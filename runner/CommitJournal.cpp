/*
 * Keeps a commit's plan on disk as a short text file, and manages the marker by which a staging
 * folder is recognised. A plan goes through journalText into a draft in the staging folder, then
 * by rename to its final name; readJournal brings it back through parseJournal, which refuses the
 * whole text when one line is off. A run marks its staging folder first, writes the journal before
 * moving anything, and removes the journal before the staging folder. Nothing is held in memory
 * between calls: the state is what the folder holds.
 */
#include "runner/CommitJournal.h"

#include "report/OutputNames.h"
#include "base/Errors.h"
#include "meshio/TextOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <sstream>
#include <stdexcept>

namespace runner {

namespace fs = std::filesystem;

namespace {

// The first line of a journal, compared whole by parseJournal: a change to the text makes journals
// already on disk unreadable.
const char kJournalFormat[] = "lidmorph-commit/1";
// Has to stay an array, not a pointer: isMarkedStaging takes its size. The text is 23 characters,
// 24 with the closing zero.
const char kMarkerFormat[] = "lidmorph staging folder";
// A journal lists a few names per frame; far past any run's, it is not one of ours.
const off_t kMostJournalBytes = off_t(1) << 28;

std::string reason(int code) { return std::strerror(code); }

// Puts the path first in the message, then what was tried, then the system's words for `code`.
[[noreturn]] void systemFailure(const fs::path& path, const std::string& what, int code) {
    throw std::runtime_error(path.string() + ": " + what + ": " + reason(code));
}

// The message starts with the path exactly as given; writeJournal relies on that to swap the
// draft's path for the journal's.
[[noreturn]] void writeFailure(const fs::path& path, int code) {
    throw meshio::FileWriteFailed(path.string() + ": cannot write the file: " + reason(code), code);
}

// Writes `text` to a new file, flushed before it is closed.
void writeNewFile(const fs::path& path, const std::string& text) {
    // O_EXCL makes an existing file or link at the name an error, so nothing is overwritten or
    // written through a link.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) writeFailure(path, errno);
    const char* at = text.data();
    std::size_t left = text.size();
    int code = 0;
    // A write may take only part of the text, so the loop goes on from where it stopped; an
    // interrupted call is simply repeated.
    while (left > 0) {
        const ssize_t written = ::write(fd, at, left);
        if (written < 0 && errno == EINTR) continue;
        // A write that takes nothing counts as an I/O error, or the loop could turn forever.
        if (written <= 0) {
            code = written < 0 ? errno : EIO;
            break;
        }
        at += written;
        left -= static_cast<std::size_t>(written);
    }
    // The first error is the one reported: no flush follows a failed write, and a failing close
    // counts only when nothing failed before it. A half-written file is left where it is.
    if (code == 0 && ::fsync(fd) != 0) code = errno;
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code != 0) writeFailure(path, code);
}

// A name as the runner writes them: relative, down only, no hidden part, one line. Only the
// runner's names are taken besides: a journal moves nothing of the user's.
bool isPlainName(const std::string& name) {
    // A newline would split the name over two journal lines, and a zero byte would cut it short in
    // the system calls.
    if (name.empty() || name.find('\n') != std::string::npos || name.find('\0') != std::string::npos) return false;
    const fs::path path(name);
    if (path.is_absolute()) return false;
    for (const fs::path& part : path) {
        const std::string text = part.string();
        // A leading dot rules out ".." as well as hidden names, so "a/../b" is refused; "a/" is
        // too, since its last part is empty.
        if (text.empty() || text[0] == '.') return false;
    }
    return true;
}

// One line per name, each list in its own order, for instance "aside a.obj" followed by "place
// a.obj". Names go in unchecked, so the plan must hold only names that parseJournal takes back.
// The closing "end" proves the text whole.
std::string journalText(const CommitPlan& plan) {
    std::string text = std::string(kJournalFormat) + "\nstaging " + plan.staging + "\n";
    for (const std::string& name : plan.aside) text += "aside " + name + "\n";
    for (const std::string& name : plan.place) text += "place " + name + "\n";
    for (const std::string& name : plan.emptied) text += "emptied " + name + "\n";
    return text + "end\n";
}

// `shown` serves only the messages. One unreadable line refuses the journal, since carrying out
// part of a plan would leave the folder mixed.
CommitPlan parseJournal(const std::string& text, const fs::path& shown) {
    // Throws every time, so the code after a call to it runs only when the check passed.
    const auto bad = [&](const std::string& what) -> void {
        throw base::InputError(shown.string(), "not a commit journal of the runner's (" + what +
                                                   "); the interrupted commit cannot be finished, remove the file");
    };
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kJournalFormat) bad("no " + std::string(kJournalFormat) + " line");
    CommitPlan plan;
    bool ended = false;
    while (std::getline(lines, line)) {
        if (ended) bad("lines after its end");
        if (line == "end") {
            ended = true;
            continue;
        }
        // Only the first space divides the line: "place my file.obj" gives the key "place" and the
        // name "my file.obj". Without a space the whole line is the key and the name is empty.
        const std::size_t space = line.find(' ');
        const std::string key = line.substr(0, space), name = space == std::string::npos ? "" : line.substr(space + 1);
        // A second staging line fails the empty test here and ends in the last branch, as
        // unreadable.
        if (key == "staging" && plan.staging.empty() && report::isStagingFolderName(name)) {
            plan.staging = name;
        } else if (key == "aside" && isPlainName(name) && report::runnerOutputNames().covers(name)) {
            plan.aside.push_back(name);
        } else if (key == "place" && isPlainName(name) && report::runnerOutputNames().covers(name)) {
            plan.place.push_back(name);
        } else if (key == "emptied" && isPlainName(name) && report::runnerOutputNames().folders().count(name)) {
            plan.emptied.push_back(name);
        } else {
            bad("a line it cannot read");
        }
    }
    // Tells a journal that lost its tail from one with short lists; empty lists are fine, a
    // missing staging name is not.
    if (!ended || plan.staging.empty()) bad("cut short");
    return plan;
}

} // namespace

// Flushing a folder is what makes the renames and removals in it last through a crash. A link at
// the path is an error, not followed.
int syncPath(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno;
    // Taken before the close, which could change errno.
    const int code = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return code;
}

bool isFileOrLink(const fs::path& path) {
    std::error_code error;
    // Looks at the link itself, so one that points nowhere still counts.
    const fs::file_status status = fs::symlink_status(path, error);
    return !error && fs::exists(status) && !fs::is_directory(status);
}

bool isFolder(const fs::path& path) {
    std::error_code error;
    // A path that is missing or cannot be looked at gives false.
    return fs::is_directory(fs::symlink_status(path, error));
}

// Needs the right name, a real folder and a regular marker file that begins with kMarkerFormat.
// What follows in the marker is not compared.
bool isMarkedStaging(const fs::path& staging) {
    if (!report::isStagingFolderName(staging.filename().string()) || !isFolder(staging)) return false;
    const fs::path marker = staging / report::kStagingMarkerName;
    const int fd = ::open(marker.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    char head[sizeof kMarkerFormat] = {};
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // Reads at most 23 bytes into 24 zeroed ones, so the text stays terminated for strcmp; a
    // shorter marker fails the length test.
    const ssize_t got = regular ? ::read(fd, head, sizeof head - 1) : -1;
    ::close(fd);
    return got == static_cast<ssize_t>(sizeof head - 1) && std::strcmp(head, kMarkerFormat) == 0;
}

// An empty marker is what a crash between creating the file and writing it leaves. A single other
// entry, or a marker with content, gives false.
bool isUnmarkedStaging(const fs::path& staging) {
    if (!report::isStagingFolderName(staging.filename().string()) || !isFolder(staging)) return false;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(staging, error)) {
        struct stat info {};
        if (entry.path().filename() != report::kStagingMarkerName || ::lstat(entry.path().c_str(), &info) != 0 ||
            !S_ISREG(info.st_mode) || info.st_size != 0)
            return false;
    }
    // A folder that cannot be listed looks empty to the loop; the error keeps it from passing as
    // such.
    return !error;
}

void removeStaging(const fs::path& staging, std::error_code& error) {
    // The marker goes last, so that a removal cut short leaves a folder still known as ours.
    std::vector<fs::path> contents;
    // The names are gathered first, so that nothing is removed from a folder still being listed.
    for (const fs::directory_entry& entry : fs::directory_iterator(staging, error))
        if (entry.path().filename() != report::kStagingMarkerName) contents.push_back(entry.path());
    for (const fs::path& path : contents) {
        // The first error stops the removals, which leaves the marker and the folder standing for
        // a later try.
        if (!error) fs::remove_all(path, error);
    }
    if (!error) fs::remove(staging / report::kStagingMarkerName, error);
    if (!error) fs::remove(staging, error);
}

void markStaging(const fs::path& staging) {
    std::random_device random;
    // Two draws of the random device fill the upper and lower halves of a 64-bit number.
    const unsigned long long id = (static_cast<unsigned long long>(random()) << 32) ^ random();
    std::ostringstream text;
    text
        << kMarkerFormat << "\nrun " << std::hex << id << std::dec << "\npid " << ::getpid() << "\nstarted "
        << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count()
        << "\n";
    // Throws when the folder already has a marker, because writeNewFile takes no existing file.
    writeNewFile(staging / report::kStagingMarkerName, text.str());
}

// The draft is complete and flushed before the rename, so a crash leaves either no journal at the
// final name or a whole one.
void writeJournal(const fs::path& folder, const CommitPlan& plan) {
    const fs::path draft = folder / plan.staging / report::kCommitJournalName;
    try {
        writeNewFile(draft, journalText(plan));
    } catch (const std::exception& e) {
        // Named where it goes: the draft's place is gone with the run.
        std::string what = e.what();
        // Works because the message opens with the draft's path; the error goes on as a plain
        // runtime_error, without its own type.
        what.replace(0, draft.string().size(), (folder / report::kCommitJournalName).string());
        throw std::runtime_error(what);
    }
    std::error_code error;
    // A rename replaces what is at the name, so an earlier journal has to be finished before this
    // is called.
    fs::rename(draft, folder / report::kCommitJournalName, error);
    if (error) {
        throw std::runtime_error((folder / report::kCommitJournalName).string() +
                                 ": cannot put the commit's journal in place: " + error.message());
    }
    // Must come before the plan's first step: otherwise a crash could keep moved files and lose
    // the journal that explains them.
    if (const int code = syncPath(folder)) systemFailure(folder, "cannot flush the output folder to disk", code);
}

std::optional<CommitPlan> readJournal(const fs::path& folder) {
    const fs::path path = folder / report::kCommitJournalName;
    // O_NONBLOCK keeps the open from waiting for a writer when a named pipe sits at the path; the
    // check for a regular file then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        const int code = errno;
        if (code == ENOENT) return std::nullopt;
        if (code == ELOOP) {
            throw base::InputError(path.string(),
                                   "is a link; the runner's commit journal is a file of its own, and the "
                                   "runner follows no link in its output folder");
        }
        throw base::InputError(path.string(), "cannot read the commit journal: " + reason(code));
    }
    struct stat info {};
    // The size is checked before that much memory is taken; up to 268435456 bytes pass.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMostJournalBytes) {
        ::close(fd);
        throw base::InputError(path.string(), "is not the runner's commit journal (not a file, or far too large)");
    }
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        // A read error or early end is not reported here: text that lost its "end" line is refused
        // by parseJournal.
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    return parseJournal(text, path);
}

void removeJournal(const fs::path& folder) {
    const fs::path path = folder / report::kCommitJournalName;
    // A journal already gone is no failure, and the folder is flushed all the same.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        systemFailure(path, "cannot remove the commit's journal", errno);
    if (const int code = syncPath(folder)) systemFailure(folder, "cannot flush the output folder to disk", code);
}

} // namespace runner
