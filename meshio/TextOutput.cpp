/*
 * Gathers text in one buffer and passes it to drain() when the next piece does not fit.
 * FileOutput's drain() writes it out and keeps the first error in m_error; after that, bytes are
 * dropped silently until close() throws. A file meant to be kept must therefore end in close().
 */
#include "meshio/TextOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace meshio {

TextOutput::TextOutput(std::size_t chunk) : m_chunk(chunk) {}

TextOutput::~TextOutput() = default;

TextOutput& TextOutput::operator<<(std::string_view text) {
    // Large pieces (a geometry's faces, written once) go on without a copy.
    if (text.size() >= m_chunk) {
        flush();
        drain(text.data(), text.size());
        return *this;
    }
    std::memcpy(room(text.size()), text.data(), text.size());
    m_size += text.size();
    return *this;
}

void TextOutput::flush() {
    if (m_size > 0) drain(m_buffer.get(), m_size);
    m_size = 0;
}

void TextOutput::makeRoom(std::size_t size) {
    flush();
    if (size <= m_capacity) return;
    // The first use, or one piece larger than the buffer: it grows to hold both.
    m_capacity = std::max(m_chunk, size) + 256;
    m_buffer.reset(new char[m_capacity]);
}

FileOutput::FileOutput(const std::filesystem::path& path)
    : m_path(path), m_fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
    if (m_fd < 0) m_error = errno;
}

// m_drained starts at 0 and appendCopy() cuts the file back to it, so fd should stand at the start
// of an empty file.
FileOutput::FileOutput(int fd, const std::filesystem::path& path) : m_path(path), m_fd(fd) {}

// Does not flush: text still buffered is dropped unless close() ran, which leaves m_fd at -1.
FileOutput::~FileOutput() {
    if (m_fd >= 0) ::close(m_fd);
}

void FileOutput::drain(const char* data, std::size_t size) {
    while (size > 0 && m_error == 0) {
        const ssize_t written = ::write(m_fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as EIO, or the loop would spin on it.
        if (written <= 0) {
            m_error = written < 0 ? errno : EIO;
            break;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
        m_drained += static_cast<std::size_t>(written);
    }
}

bool FileOutput::appendCopy(const std::filesystem::path& source, std::size_t offset, std::size_t size) {
    // Puts the buffered text ahead of the copy, which lands at m_fd's current position.
    flush();
    if (m_error != 0) return false;
    const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return false;
    loff_t at = static_cast<loff_t>(offset);
    std::size_t copied = 0;
    while (copied < size) {
        const ssize_t done = ::copy_file_range(from, &at, m_fd, nullptr, size - copied, 0);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) break;
        copied += static_cast<std::size_t>(done);
    }
    ::close(from);
    // m_drained moves only after a full copy, so otherwise it still marks the old end: with 100
    // bytes drained and 30 of 50 copied, the file is cut back to 100.
    if (copied == size) {
        m_drained += size;
        return true;
    }
    // Not on this file system, or cut short: what was copied goes again, as if never tried.
    if (::ftruncate(m_fd, static_cast<off_t>(m_drained)) != 0 ||
        ::lseek(m_fd, static_cast<off_t>(m_drained), SEEK_SET) < 0) {
        m_error = errno;
    }
    return false;
}

void FileOutput::close() {
    flush();
    if (m_fd >= 0 && ::close(m_fd) != 0 && m_error == 0) m_error = errno;
    // Cleared before the throw, so the destructor does not close the descriptor twice.
    m_fd = -1;
    if (m_error != 0)
        throw FileWriteFailed(m_path.string() + ": cannot write the file: " + std::strerror(m_error), m_error);
}

} // namespace meshio
