#include "python/MeshFiles.h"

#include "scene/MeshIO.h"
#include "python/PythonErrors.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace lidmorph_python {

namespace driver = lidhost::driver;
namespace fs = std::filesystem;

driver::Mesh readObj(const std::string& path) {
    requireReadableFile(path, "cannot read the mesh file");
    try {
        return runner::readObjMesh(path, path);
    } catch (const runner::MeshFileUnreadable& e) {
        throw FileError(EIO, std::string("cannot read the mesh file: ") + e.what(), path);
    }
}

void writeObj(const std::string& path, const std::string& comment, const std::vector<std::array<float, 3>>& points,
              const std::vector<std::vector<int>>& faces) {
    const fs::path target(path);
    std::error_code ignored;
    if (fs::is_directory(target, ignored)) throw FileError(EISDIR, "cannot write the file: it is a folder", path);
    const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".lidmorph-tmp");
    // errno is cleared before each step, so that a number left by an earlier call is never
    // taken for this one's.
    errno = 0;
    std::ofstream out(temporary, std::ios::binary);
    int number = errno;
    if (out) {
        errno = 0;
        runner::writeObj(out, comment, points, faces);
        out.close();
        number = errno;
    }
    std::error_code renamed;
    if (out) fs::rename(temporary, target, renamed);
    if (!out || renamed) {
        fs::remove(temporary, ignored);
        const int code = renamed ? renamed.value() : number ? number : EIO;
        throw FileError(code, std::string("cannot write the file: ") + std::strerror(code), path);
    }
}

} // namespace lidmorph_python
