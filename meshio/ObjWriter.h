// OBJ text written from buffers: a run's frames, the demo's meshes and Python's write_obj.
#pragma once

#include "meshio/TextOutput.h"

#include <array>
#include <string>
#include <vector>

namespace meshio {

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

} // namespace meshio
