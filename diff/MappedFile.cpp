/*
 * Opens the file, checks its size against the limit and only then maps it, turning each failure
 * into an InputError; the destructor unmaps it. The views from text() point into the mapping and
 * must not outlive the object.
 */
#include "diff/MappedFile.h"

#include "base/Errors.h"
#include "meshio/RegularFile.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace diff {

MappedFile::MappedFile(const std::filesystem::path& path, const std::string& shown, std::size_t most) {
    std::optional<meshio::RegularFile> file;
    try {
        file.emplace(path);
    } catch (const meshio::FileUnreadable& e) {
        throw base::InputError(shown, e.number() == EISDIR ? std::string("is a folder, not a file")
                                                           : std::string("cannot read the file: ") + e.what());
    }
    m_size = file->size();
    if (m_size > most) {
        throw base::InputError(shown, "cannot read the file: it holds " + meshio::sizeText(m_size) +
                                          ", more than the " + meshio::sizeText(most) + " it may hold");
    }
    // mmap refuses a length of zero, so an empty file stays unmapped: m_data is null and text() is
    // an empty view.
    if (m_size > 0) {
        m_data = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, file->descriptor(), 0);
        if (m_data == MAP_FAILED) {
            // Saved at once, because later calls may change errno.
            const int error = errno;
            m_data = nullptr;
            throw base::InputError(shown, std::string("cannot read the file: ") + std::strerror(error));
        }
        ::madvise(m_data, m_size, MADV_SEQUENTIAL);
    }
}

MappedFile::~MappedFile() {
    if (m_data) ::munmap(m_data, m_size);
}

} // namespace diff
