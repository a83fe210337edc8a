// lidmorph.command, undo and redo: the commands the module registered, as a script runs them
// in the host, and the host's one undo queue.
#pragma once

#include <pybind11/pybind11.h>

namespace lidmorph_python {

void bindCommands(pybind11::module_& module);

} // namespace lidmorph_python
