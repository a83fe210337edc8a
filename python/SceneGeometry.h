// lidmorph.SceneGeometry: one geometry of a loaded scene, as its file gives it; a pass given it
// deforms it as the scene does (its world matrix, members and multi index).
#pragma once

#include <pybind11/pybind11.h>

namespace lidmorph_python {

struct GeometryObject {
    pybind11::object mesh, worldMatrix, members;
    unsigned int index = 0; // in the scene's geometry list: the multi index it plays at
};

} // namespace lidmorph_python
