// lidmorph.Mesh: a driver mesh held by Python. Immutable, as a node that was given it keeps
// sharing its points; released under the driver lock, since a node may share it.
#pragma once

#include "Driver.h"

#include <pybind11/pybind11.h>

#include <optional>

namespace lidmorph_python {

class MeshObject {
public:
    explicit MeshObject(lidhost::driver::Mesh mesh) : m_mesh(std::move(mesh)) {}
    ~MeshObject();
    MeshObject(const MeshObject&) = delete;
    MeshObject& operator=(const MeshObject&) = delete;

    // Points stored in single precision; BadArgument for a point or face that is wrong.
    static MeshObject* fromPython(pybind11::handle points, pybind11::handle faces);

    const lidhost::driver::Mesh& mesh() const { return *m_mesh; }

private:
    std::optional<lidhost::driver::Mesh> m_mesh;
};

void bindMesh(pybind11::module_& module);

} // namespace lidmorph_python
