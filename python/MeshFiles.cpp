/*
 * Reading passes the runner's mesh on and turns an unreadable file into a FileError. Writing fills
 * a temporary file and gives it the target's name only once it is closed without error.
 */
#include "python/MeshFiles.h"

#include "meshio/ObjReader.h"
#include "meshio/ObjWriter.h"
#include "python/PythonErrors.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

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
              const std::vector<int>& faceCounts, const std::vector<int>& faceVertices) {
    const fs::path target(path);
    std::error_code ignored;
    if (fs::is_directory(target, ignored)) throw FileError(EISDIR, "cannot write the file: it is a folder", path);
    // In the target's own folder, so the rename stays within one file system: mesh.obj is written
    // as .mesh.obj.lidmorph-tmp.
    const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".lidmorph-tmp");
    int code = 0;
    try {
        runner::FileOutput out(temporary);
        runner::writeObj(out, comment, points, faceCounts, faceVertices);
        // Closed inside the try, so that a FileWriteFailed from closing also prevents the rename.
        out.close();
    } catch (const runner::FileWriteFailed& e) {
        code = e.code();
    }
    std::error_code renamed;
    if (code == 0) fs::rename(temporary, target, renamed);
    if (code != 0 || renamed) {
        // A failed removal is ignored so that the error reported is the one from the write or
        // rename.
        fs::remove(temporary, ignored);
        if (renamed) code = renamed.value();
        throw FileError(code, std::string("cannot write the file: ") + std::strerror(code), path);
    }
}

} // namespace lidmorph_python
