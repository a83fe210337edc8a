/*
 * Reads and writes OBJ files for Python by handing the work to meshio and turning its failures
 * into FileError, which carries an error code and the path.
 */
#include "python/MeshFiles.h"

#include "meshio/ObjReader.h"
#include "meshio/ObjWriter.h"
#include "meshio/ReplacingFile.h"
#include "python/PythonErrors.h"

#include <cerrno>

namespace lidmorph_python {

namespace driver = lidhost::driver;

driver::Mesh readObj(const std::string& path) {
    requireReadableFile(path, "cannot read the mesh file");
    try {
        return meshio::readObjMesh(path, path);
    } catch (const meshio::MeshFileUnreadable& e) {
        // The parser's failure has no system error code, so EIO stands in.
        throw FileError(EIO, std::string("cannot read the mesh file: ") + e.what(), path);
    }
}

void writeObj(const std::string& path, const std::string& comment, const std::vector<std::array<float, 3>>& points,
              const std::vector<int>& faceCounts, const std::vector<int>& faceVertices) {
    try {
        meshio::ReplacingFile file(path);
        meshio::writeObj(file.out(), comment, points, faceCounts, faceVertices);
        file.commit();
    } catch (const meshio::FileWriteFailed& e) {
        // The command's words after the path, which OSError carries on its own.
        const std::string what = e.what(), named = path + ": ";
        // Drops a leading path: for "a.obj", "a.obj: disk full" becomes "disk full"; other
        // messages stay whole.
        throw FileError(e.code(), what.compare(0, named.size(), named) == 0 ? what.substr(named.size()) : what, path);
    }
}

} // namespace lidmorph_python
