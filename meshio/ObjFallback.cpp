/*
 * Has tinyobjloader parse the whole text, then turns its flat arrays into points and one index
 * list per face for Mesh::fromPoints. A refusal by either the loader or the mesh leaves as an
 * InputError under `shownPath`.
 */
#include "meshio/ObjFallback.h"

#include "base/Errors.h"

#include <tiny_obj_loader.h>

#include <array>
#include <sstream>
#include <vector>

namespace meshio {

namespace driver = lidhost::driver;
using lidhost::driver::printable;

driver::Mesh tinyobjMesh(std::string_view text, const std::string& shownPath, std::size_t vertexCount) {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warning, error;
    std::istringstream stream{std::string(text)};
    // No material reader: a mesh file never makes the command open another file.
    const bool loaded = tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, &stream, nullptr,
                                         /*triangulate=*/false);
    // Three values a vertex. A count other than the caller's means the two readings disagree;
    // `error` may then be empty, and the message stands without a reason.
    if (!loaded || attrib.vertices.size() != vertexCount * 3) {
        throw base::InputError(shownPath,
                               "not a readable OBJ mesh" + (error.empty() ? std::string() : ": " + printable(error)));
    }
    std::vector<std::array<double, 3>> points(vertexCount);
    for (std::size_t v = 0; v < vertexCount; ++v) {
        points[v] = {attrib.vertices[v * 3], attrib.vertices[v * 3 + 1], attrib.vertices[v * 3 + 2]};
    }
    std::vector<std::vector<int>> faces;
    for (const tinyobj::shape_t& shape : shapes) {
        // A shape's corners lie end to end, and `at` is where the current face starts: counts 4
        // and 3 take indices 0 to 3 and 4 to 6.
        std::size_t at = 0;
        for (const unsigned int count : shape.mesh.num_face_vertices) {
            std::vector<int> face;
            for (std::size_t c = 0; c < count; ++c) face.push_back(shape.mesh.indices[at + c].vertex_index);
            faces.push_back(std::move(face));
            at += count;
        }
    }
    try {
        return driver::Mesh::fromPoints(points, faces);
    } catch (const driver::Error& e) {
        throw base::InputError(shownPath, e.what());
    }
}

} // namespace meshio
