#include "meshio/ReplacingFile.h"

#include "meshio/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace meshio {

namespace fs = std::filesystem;

namespace {

// A temporary name that a file already there takes is tried again; so many clashes are no
// accident.
const int kNameAttempts = 100;
// Room for the prefix and the random part within the 255 bytes a name may hold.
const std::size_t kMostNameChars = 200;

[[noreturn]] void refuse(const fs::path& path, int code, const std::string& why) {
    throw FileWriteFailed(path.string() + ": cannot write the file: " + why, code);
}

// What sits at the path must be nothing, a regular file or a link; anything else is refused.
void refuseWhatIsNoFile(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return; // missing, or a folder on the way the open will name
    if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) return;
    refuse(path, S_ISDIR(info.st_mode) ? EISDIR : EINVAL, notAFile(info.st_mode));
}

std::string randomPart(std::mt19937_64& random) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string part(8, '\0');
    for (char& c : part) c = kChars[random() % (sizeof kChars - 1)];
    return part;
}

} // namespace

ReplacingFile::ReplacingFile(const fs::path& path) : m_path(path) {
    refuseWhatIsNoFile(path);
    std::random_device seed;
    std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
    const std::string name = path.filename().string().substr(0, kMostNameChars);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        m_temporary = path.parent_path() / ("." + name + "." + randomPart(random) + ".lidmorph-tmp");
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd >= 0) break;
        if (errno != EEXIST) refuse(path, errno, std::strerror(errno));
    }
    if (m_fd < 0) refuse(path, EEXIST, "no temporary name beside it is free");
    m_out.reset(new FileOutput(m_fd, path));
}

ReplacingFile::~ReplacingFile() {
    m_out.reset();
    if (!m_committed) ::unlink(m_temporary.c_str());
}

void ReplacingFile::commit() {
    m_out->flush();
    // Whole on disk before it takes the name: a crash leaves the old file or the new one.
    const int synced = ::fdatasync(m_fd) == 0 ? 0 : errno;
    m_out->close();
    if (synced != 0) refuse(m_path, synced, std::strerror(synced));
    // Once more just before the rename: what came to the path meanwhile is not replaced either.
    refuseWhatIsNoFile(m_path);
    if (::rename(m_temporary.c_str(), m_path.c_str()) != 0) refuse(m_path, errno, std::strerror(errno));
    m_committed = true;
}

} // namespace meshio
