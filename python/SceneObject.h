// lidmorph.Scene: a scene file loaded into a Node (its setAttr applied), with its geometry and
// frames, played frame by frame as `lidmorph run` plays it: lidmorph.load_scene.
#pragma once

#include <pybind11/pybind11.h>

namespace lidmorph_python {

void bindScene(pybind11::module_& module);

} // namespace lidmorph_python
