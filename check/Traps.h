// The check's traps, by family: each looks at the node's values as a frame's pass would read
// them and says what it finds. A new family is a function of TrapFinder's form in a file of its
// own under check/, declared here and listed once in kTrapFamilies (check/SceneCheck.cpp), its
// codes added to check/WarningCodes.cpp; the loop, the frames and the silencing come with it.
#pragma once

#include "check/CheckFacts.h"
#include "check/LidSideTraps.h"
#include "check/Origins.h"
#include "check/SceneCheck.h"

#include <string>
#include <vector>

namespace check {

// What a trap looks at: the scene, what the check knows of it, the node as the frame leaves
// it, and where the scene set each value.
struct TrapContext {
    const scene::Scene& scene;
    const CheckFacts& facts;
    const lidhost::driver::Node& node;
    const Origins& origins;
    LidSideCheck& lidSides; // the target meshes as the scene set them, and their sweeps kept

    // The warning of `code` on `plug`, named where the scene set it.
    SceneWarning warning(const std::string& code, const std::string& plug, const std::string& what,
                         const std::string& scope = "") const;
};

using TrapFinder = std::vector<SceneWarning> (*)(const TrapContext&);

// Targets, frames, eyes and the per-target arrays (check/StateTraps.cpp).
std::vector<SceneWarning> stateTraps(const TrapContext& context);
// Which lid each target of a pair closes (check/LidSideTraps.cpp).
std::vector<SceneWarning> lidSideTraps(const TrapContext& context);
// The deformer's painted weights (check/WeightTraps.cpp); read again only when they changed.
std::vector<SceneWarning> weightTraps(const TrapContext& context);

} // namespace check
