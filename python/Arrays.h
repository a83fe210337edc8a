// numpy arrays (or anything numpy reads as one) to the driver's data and back. Points go in
// as any (N, 3) array of numbers, read in place whatever its strides; they come out as
// (N, 3) float32 arrays that own the driver's buffer, copied no further.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <maya/MMatrix.h>

#include <array>
#include <string>
#include <vector>

namespace lidmorph_python {

// With `finite`, a coordinate must be a finite number that single precision holds, as the
// host stores mesh points; throws BadArgument naming the point.
std::vector<std::array<double, 3>> pointsFrom(pybind11::handle points, bool finite);

// None: no faces. Otherwise a list of faces, each a list of point indices from 0.
std::vector<std::vector<int>> facesFrom(pybind11::handle faces);

// 16 numbers row by row (translation in the 13th to 15th), or a 4x4 array; finite.
MMatrix matrixFrom(pybind11::handle value);
pybind11::array_t<double> matrixArray(const MMatrix& matrix);

// Vertex ids: a list of whole numbers.
std::vector<long long> membersFrom(pybind11::handle members);
// The ids as the driver takes them, each a vertex of a mesh of `vertexCount`; no Python here.
std::vector<int> memberIds(const std::vector<long long>& members, int vertexCount);

pybind11::array_t<float> pointsArray(std::vector<std::array<float, 3>>&& points);

} // namespace lidmorph_python
