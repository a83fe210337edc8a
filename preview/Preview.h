// The demo's contact sheet: the lids from the front and in a side section through the
// middle of the eye at a few frames, drawn with cairo into a PNG.
#pragma once

#include "preview/DemoLayout.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace preview {

struct PreviewFrame {
    int frame = 0;
    std::string caption;
    double eyeAngle = 0.0; // degrees about X, positive looks down
    std::vector<std::array<float, 3>> lidPoints;
};

struct PreviewInput {
    std::string title;
    DemoLayout layout;
    DemoMesh eye; // at rest, looking along +Z
    std::vector<std::array<float, 3>> lidRest;
    std::vector<std::vector<int>> lidFaces;
    std::vector<PreviewFrame> frames;
};

// Throws std::runtime_error when the picture cannot be written.
void drawPreview(const std::filesystem::path& png, const PreviewInput& input);

} // namespace preview
