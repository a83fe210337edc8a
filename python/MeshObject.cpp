/*
 * Wraps one driver mesh for Python. Construction converts and checks the input before the mesh is
 * made, and the properties give new arrays and lists, so changing those leaves the mesh as it was.
 * No driver lock is taken, as the mesh does not change after construction.
 */
#include "python/MeshObject.h"

#include "python/Arrays.h"
#include "python/PythonErrors.h"

#include <pybind11/stl.h>

namespace lidmorph_python {

namespace driver = lidhost::driver;
namespace py = pybind11;

MeshObject* MeshObject::fromPython(py::handle points, py::handle faces) {
    // Read in double precision and checked against the single precision range: 1e39 is refused
    // here instead of being stored as infinity.
    const std::vector<std::array<double, 3>> xyz = pointsFrom(points, true);
    // None gives an empty list, hence a mesh of points alone.
    const std::vector<std::vector<int>> corners = facesFrom(faces);
    return new MeshObject(driver::Mesh::fromPoints(xyz, corners));
}

void bindMesh(py::module_& module) {
    py::class_<MeshObject>(module, "Mesh",
                           "A polygon mesh: points in single precision, as the host stores mesh vertices, and "
                           "faces as lists of point indices from 0. Immutable.")
        .def(py::init(&MeshObject::fromPython), py::arg("points"), py::arg("faces") = py::none(),
             "Points: any (N, 3) array of finite numbers; faces: lists of point indices (optional).")
        .def_property_readonly(
            "points", [](const MeshObject& self) { return pointsArray(self.mesh().points()); },
            "The points as a new (N, 3) float32 array.")
        .def_property_readonly(
            "faces", [](const MeshObject& self) { return self.mesh().faces(); },
            "The faces, each a list of point indices.")
        .def("__len__", [](const MeshObject& self) { return self.mesh().vertexCount(); })
        .def("__repr__", [](const MeshObject& self) {
            // Counted first to choose the word: "1 face", but "0 faces" and "2 faces".
            const std::size_t faces = self.mesh().faces().size();
            return "<lidmorph.Mesh: " + std::to_string(self.mesh().vertexCount()) + " points, " +
                   std::to_string(faces) + (faces == 1 ? " face>" : " faces>");
        });
}

} // namespace lidmorph_python
