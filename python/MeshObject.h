// lidmorph.Mesh: a driver mesh held by Python. Immutable, as a node that was given it keeps
// sharing its points.
#pragma once

#include "Driver.h"

#include <pybind11/pybind11.h>

#include <utility>

namespace lidmorph_python {

class MeshObject {
public:
    explicit MeshObject(lidhost::driver::Mesh mesh) : m_mesh(std::move(mesh)) {}

    // Points stored in single precision; BadArgument for a point or face that is wrong.
    static MeshObject* fromPython(pybind11::handle points, pybind11::handle faces);

    const lidhost::driver::Mesh& mesh() const { return m_mesh; }

private:
    lidhost::driver::Mesh m_mesh;
};

void bindMesh(pybind11::module_& module);

} // namespace lidmorph_python
