// A file the user names, written whole or not at all. The bytes go to a temporary file made
// new in the destination's folder, under a random name (created exclusively, no link followed,
// so nothing planted at that name is written through); flushed, it is renamed over the
// destination. Only a regular file is replaced: a folder, device, FIFO or socket at the path is
// refused before anything is made. A link at the path is replaced by the new file, as the
// runner replaces one at its names; what the link points to is never written. A hard link is a
// regular file: this name gets the new file, the other names keep the old one.
#pragma once

#include "meshio/TextOutput.h"

#include <filesystem>
#include <memory>

namespace meshio {

class ReplacingFile {
public:
    // Throws FileWriteFailed naming `path` ("it is a device, not a file", the system's reason).
    explicit ReplacingFile(const std::filesystem::path& path);
    // The temporary file goes unless committed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    TextOutput& out() { return *m_out; }
    // Flushes the bytes to disk and renames the file over the destination; throws
    // FileWriteFailed naming the destination.
    void commit();

private:
    std::filesystem::path m_path, m_temporary;
    std::unique_ptr<FileOutput> m_out;
    int m_fd = -1;
    bool m_committed = false;
};

} // namespace meshio
