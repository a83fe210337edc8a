// A file's bytes, mapped read-only into memory: the runs a diff reads are hundreds of
// megabytes, which neither a copy into a string nor a stream would read as fast.
#pragma once

#include <filesystem>
#include <string_view>

namespace runner {

class MappedFile {
public:
    // Throws InputError naming `shown` when the file cannot be opened or is not a file.
    MappedFile(const std::filesystem::path& path, const std::string& shown);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view text() const { return {static_cast<const char*>(m_data), m_size}; }

private:
    void* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace runner
