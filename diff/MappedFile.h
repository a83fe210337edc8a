// A file's bytes, mapped read-only into memory: the runs a diff reads are hundreds of
// megabytes, which neither a copy into a string nor a stream would read as fast.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace diff {

class MappedFile {
public:
    // Throws InputError naming `shown` when the file cannot be opened, is not a regular file
    // (checked before a byte is read) or holds more than `most` bytes.
    MappedFile(const std::filesystem::path& path, const std::string& shown, std::size_t most = SIZE_MAX);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view text() const { return {static_cast<const char*>(m_data), m_size}; }

private:
    void* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace diff
