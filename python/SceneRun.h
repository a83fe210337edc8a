// lidmorph.run_scene: a scene file played as `lidmorph run --points` plays it, the report
// returned as the dict report.json holds, with each geometry's points as an (N, 3) float32
// array. Nothing is written.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace lidmorph_python {

pybind11::dict runScene(const std::string& file);

} // namespace lidmorph_python
