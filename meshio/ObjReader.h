// Wavefront OBJ files read into the driver's single-precision meshes: each record checked and
// read in one pass over the file's bytes, a large file in parts side by side, what
// tinyobjloader may read otherwise handed to it.
#pragma once

#include "Driver.h"

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace meshio {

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

} // namespace meshio
