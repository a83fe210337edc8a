// Files the user names, opened to be read whole. What is not a regular file is refused before
// a byte is read: a FIFO or a socket may never end or never send, a device such as /dev/zero
// never ends. The open itself does not wait, as it would on a FIFO that has no writer.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace meshio {

// Why a file cannot be read, as a message words it ("it is a folder", the system's reason),
// and the errno that goes with it.
class FileUnreadable : public std::runtime_error {
public:
    FileUnreadable(int number, const std::string& what) : std::runtime_error(what), m_number(number) {}
    int number() const { return m_number; }

private:
    int m_number;
};

class RegularFile {
public:
    // Throws FileUnreadable.
    explicit RegularFile(const std::filesystem::path& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    int descriptor() const { return m_fd; }
    // As it was when opened.
    std::size_t size() const { return m_size; }

private:
    int m_fd = -1;
    std::size_t m_size = 0;
};

// A file's bytes, refused when it holds more than `most`. Throws FileUnreadable.
std::string readWholeFile(const std::filesystem::path& path, std::size_t most);

// What a file of this type is, as a refusal words it: "it is a folder", "it is a FIFO (a named
// pipe), not a file" ...; the readers and the writers of the user's files say the same.
std::string notAFile(mode_t mode);

// "256 MB": a size as a message gives it.
std::string sizeText(std::size_t bytes);

} // namespace meshio
