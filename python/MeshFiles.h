// Wavefront OBJ files from Python, through the runner's reader and writer: lidmorph.read_obj
// and lidmorph.write_obj.
#pragma once

#include "Driver.h"

#include <array>
#include <string>
#include <vector>

namespace lidmorph_python {

// Throws FileError when the file cannot be read, runner::InputError naming the line when it
// is not a readable mesh.
lidhost::driver::Mesh readObj(const std::string& path);

// Writes the file whole or not at all, replacing a file or a link at the path and refusing
// anything else there (meshio/ReplacingFile.h); throws FileError.
void writeObj(const std::string& path, const std::string& comment, const std::vector<std::array<float, 3>>& points,
              const std::vector<int>& faceCounts, const std::vector<int>& faceVertices);

} // namespace lidmorph_python
