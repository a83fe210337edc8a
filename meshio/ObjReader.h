// Meshes in and out: Wavefront OBJ files (each record checked and read in one pass over the
// file's bytes) and the inline meshes of a scene, turned into the driver's single-precision
// meshes; OBJ text written from buffers.
#pragma once

#include "Driver.h"
#include "meshio/TextOutput.h"

#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

// The mesh file could not be opened at all; the scene that names it reports that.
class MeshFileUnreadable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads an OBJ file; problems in it are InputErrors naming `shownPath` and the line.
lidhost::driver::Mesh readObjMesh(const std::filesystem::path& path, const std::string& shownPath);
// The same for the text of an OBJ file.
lidhost::driver::Mesh readObjText(std::string_view text, const std::string& shownPath);

// How many bytes of a large OBJ file make a part that a thread of its own reads (1 MB). Only
// tests and fuzz targets change it, so that small inputs reach the split and its joins.
std::size_t objPartBytes();
void setObjPartBytes(std::size_t bytes);

// {"points": [[x, y, z], ...], "faces": [[0, 1, 2], ...]} (faces optional); throws BadValue.
lidhost::driver::Mesh inlineMesh(const nlohmann::ordered_json& value);

// One OBJ: a comment line, the points, then the faces (ids from 0, written from 1), each
// face's corner count and the faces' corners one face after the other.
void writeObj(TextOutput& out, const std::string& comment, const std::vector<std::array<float, 3>>& points,
              const std::vector<int>& faceCounts, const std::vector<int>& faceVertices);
// The same with a list of corners per face.
void writeObj(TextOutput& out, const std::string& comment, const std::vector<std::array<float, 3>>& points,
              const std::vector<std::vector<int>>& faces);

// The vertex lines alone ("v x y z\n" each) and the face lines alone: a run writes a
// geometry's faces, the same in every frame, once.
void writeObjPoint(TextOutput& out, const std::array<float, 3>& point);
void writeObjPoints(TextOutput& out, const std::vector<std::array<float, 3>>& points);
void writeObjFaces(TextOutput& out, const std::vector<int>& faceCounts, const std::vector<int>& faceVertices);

} // namespace runner
