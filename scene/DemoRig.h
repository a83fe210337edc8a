// The built-in demo: a procedural eye rig (an eye, upper and lower lids on a shell around
// it, closed targets for both lids as one target pair, eye rotation with follow, offsets and
// a bulge over the cornea), animated through a blink and an up-and-down look.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <vector>

namespace runner {

struct DemoMesh {
    std::string file; // beside the scene
    std::vector<std::array<float, 3>> points;
    std::vector<std::vector<int>> faces;
};

struct DemoFrame {
    double blink = 0.0;
    double eyeAngle = 0.0; // degrees about the eye's X axis; positive looks down
};

// What the pictures need to know about the rig, in the lid mesh's object space.
struct DemoLayout {
    std::array<double, 3> eyeCentre{};
    double eyeRadius = 1.0;
    double irisAngle = 0.0, pupilAngle = 0.0, corneaAngle = 0.0, corneaHeight = 0.0; // degrees, cm
    std::vector<std::vector<int>> sections; // per lid: vertex ids up the middle, margin first
    std::vector<std::vector<int>> margins;  // per lid: vertex ids along the margin
};

struct DemoRig {
    nlohmann::ordered_json scene;
    DemoMesh lids;                 // the deformed geometry
    std::vector<DemoMesh> targets; // closed shapes, and the eye for reference
    DemoMesh eye;
    std::vector<DemoFrame> frames;
    DemoLayout layout;
};

DemoRig buildDemoRig();

// JSON laid out for reading: one key per line, lists of numbers on one line.
std::string readableJson(const nlohmann::ordered_json& value, int indent = 0);

// The eye surface's radius at an angle from its axis: a sphere with the cornea raised on it.
double demoEyeRadius(const DemoLayout& layout, double angleFromAxisDegrees);

} // namespace runner
