// `lidmorph demo`: builds the demo rig, writes it as a scene with its meshes, runs that
// scene exactly as `lidmorph run` would and draws preview.png from the frames.
#pragma once

#include <string>

namespace runner {

int demoCommand(const std::string& out, const std::string& plugin);

} // namespace runner
