#include "meshio/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace meshio {

std::string notAFile(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a FIFO (a named pipe), not a file";
    if (S_ISSOCK(mode)) return "it is a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
    return "it is not a regular file";
}

RegularFile::RegularFile(const std::filesystem::path& path) {
    // Non-blocking only for the open; reads of a regular file ignore the flag.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0) {
        const int error = errno;
        // A socket does not open at all: say what it is rather than the system's ENXIO.
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            throw FileUnreadable(S_ISDIR(info.st_mode) ? EISDIR : error, notAFile(info.st_mode));
        }
        throw FileUnreadable(error, std::strerror(error));
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        const int error = errno;
        ::close(m_fd);
        throw FileUnreadable(error, std::strerror(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(m_fd);
        throw FileUnreadable(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, notAFile(info.st_mode));
    }
    m_size = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

RegularFile::~RegularFile() { ::close(m_fd); }

std::string readWholeFile(const std::filesystem::path& path, std::size_t most) {
    const RegularFile file(path);
    const auto tooLarge = [&](std::size_t size) {
        return FileUnreadable(EFBIG,
                              "it holds " + sizeText(size) + ", more than the " + sizeText(most) + " it may hold");
    };
    if (file.size() > most) throw tooLarge(file.size());
    std::string bytes(file.size() + 1, '\0');
    std::size_t size = 0;
    for (;;) {
        // One byte past what the file held when opened: it may have grown since.
        if (size == bytes.size()) {
            if (size > most) throw tooLarge(size);
            bytes.resize(std::min(2 * size, most + 1));
        }
        const ssize_t got = ::read(file.descriptor(), &bytes[size], bytes.size() - size);
        if (got == 0) break;
        if (got < 0) {
            const int error = errno;
            // Only a regular file is read, which never waits long: the caller looks after it.
            if (error == EINTR) continue;
            throw FileUnreadable(error, std::strerror(error));
        }
        size += static_cast<std::size_t>(got);
    }
    if (size > most) throw tooLarge(size);
    bytes.resize(size);
    return bytes;
}

std::string sizeText(std::size_t bytes) {
    const char* const units[] = {"bytes", "KB", "MB", "GB", "TB"};
    std::size_t unit = 0;
    double value = static_cast<double>(bytes);
    while (value >= 1024.0 && unit + 1 < sizeof units / sizeof *units) {
        value /= 1024.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.3g %s", value, units[unit]);
    return text;
}

} // namespace meshio
