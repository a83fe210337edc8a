// The built-in demo: a procedural eye rig (an eye, upper and lower lids on a shell around
// it, closed targets for both lids as one target pair, eye rotation with follow, offsets and
// a bulge over the cornea), animated through a blink and an up-and-down look.
#pragma once

#include "preview/DemoLayout.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <vector>

namespace runner {

struct DemoFrame {
    double blink = 0.0;
    double eyeAngle = 0.0; // degrees about the eye's X axis; positive looks down
};

struct DemoRig {
    nlohmann::ordered_json scene;
    preview::DemoMesh lids;                 // the deformed geometry
    std::vector<preview::DemoMesh> targets; // closed shapes, and the eye for reference
    preview::DemoMesh eye;
    std::vector<DemoFrame> frames;
    preview::DemoLayout layout;
};

DemoRig buildDemoRig();

} // namespace runner
