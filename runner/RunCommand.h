// `lidmorph run`: a scene in; one OBJ per geometry and frame and report.json out.
#pragma once

#include "scene/Evaluation.h"
#include "runner/OutputFolder.h"
#include "scene/Scene.h"
#include "preview/ScenePreview.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace runner {

struct RunOptions {
    std::string scene;
    std::string out;
    bool points = false;
    std::string plugin;                // empty: the default module
    std::optional<std::string> frames; // "A:B", frames counted from 1
    bool preview = false;              // also draw preview.png
    int previewFrames = preview::ScenePreview::kDefaultPanels;
};

// Reads and checks a scene against a node made for checking; the module must be loaded.
scene::Scene loadScene(const std::string& file);

// The frames to report, from "A:B" (both from 1, A <= B <= the frame count); throws InputError.
std::pair<int, int> frameSpan(const std::optional<std::string>& text, const scene::Scene& scene);

// Plays the scene on a new node, staging the OBJs and the report in `out`; `alsoOnFrame`
// sees every reported frame too. Returns the number of frames reported.
int playToFolder(const scene::Scene& scene, std::pair<int, int> span, bool points, OutputFolder& out,
                 const std::function<void(const scene::FrameResult&)>& alsoOnFrame = {});

int runCommand(const RunOptions& options);

} // namespace runner
