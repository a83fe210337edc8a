// `lidmorph demo`: builds the demo rig, writes it as a scene with its meshes, runs that
// scene exactly as `lidmorph run` would and draws preview.png from the frames.
#pragma once

#include "runner/OutputNames.h"

#include <string>

namespace runner {

// What `demo` writes: what `run` does, and the rig under rig/.
OutputNames demoOutputNames();

int demoCommand(const std::string& out, const std::string& plugin);

} // namespace runner
