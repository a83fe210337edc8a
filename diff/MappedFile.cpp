#include "diff/MappedFile.h"

#include "scene/Errors.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace runner {

MappedFile::MappedFile(const std::filesystem::path& path, const std::string& shown) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw InputError(shown, std::string("cannot read the file: ") + std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno;
        ::close(fd);
        throw InputError(shown, S_ISDIR(info.st_mode) ? "is a folder, not a file"
                                                      : std::string("cannot read the file: ") + std::strerror(error));
    }
    m_size = static_cast<std::size_t>(info.st_size);
    if (m_size > 0) {
        m_data = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (m_data == MAP_FAILED) {
            const int error = errno;
            m_data = nullptr;
            ::close(fd);
            throw InputError(shown, std::string("cannot read the file: ") + std::strerror(error));
        }
        ::madvise(m_data, m_size, MADV_SEQUENTIAL);
    }
    ::close(fd);
}

MappedFile::~MappedFile() {
    if (m_data) ::munmap(m_data, m_size);
}

} // namespace runner
