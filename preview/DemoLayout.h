// The demo rig as its contact sheet sees it: its meshes, and where the eye is and how the
// lids' sections and margins run, in the lid mesh's object space.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace preview {

struct DemoMesh {
    std::string file; // beside the scene
    std::vector<std::array<float, 3>> points;
    std::vector<std::vector<int>> faces;
};

// What the pictures need to know about the rig, in the lid mesh's object space.
struct DemoLayout {
    std::array<double, 3> eyeCentre{};
    double eyeRadius = 1.0;
    double irisAngle = 0.0, pupilAngle = 0.0, corneaAngle = 0.0, corneaHeight = 0.0; // degrees, cm
    std::vector<std::vector<int>> sections; // per lid: vertex ids up the middle, margin first
    std::vector<std::vector<int>> margins;  // per lid: vertex ids along the margin
};

// The eye surface's radius at an angle from its axis: a sphere with the cornea raised on it.
double demoEyeRadius(const DemoLayout& layout, double angleFromAxisDegrees);

} // namespace preview
