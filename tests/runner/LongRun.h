// A run long enough to be caught in the middle: two thousand frames of a mesh of a thousand
// points, one OBJ file each, and a wait until it is well under way.
#pragma once

#include "TempFolder.h"

#include <chrono>
#include <thread>

namespace runner_tests {

// Writes the scene as `scene.json` and its mesh as `lid.obj` into `folder`.
inline fs::path writeLongScene(const TempFolder& folder) {
    std::string obj;
    for (int v = 0; v < 1000; ++v) obj += "v " + std::to_string(v) + " 0.5 1\n";
    std::string frames;
    for (int f = 0; f < 2000; ++f) frames += f ? ", {}" : "{}";
    folder.write("lid.obj", obj);
    return folder.write("scene.json",
                        R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": "lid.obj"}], "frames": [)" + frames +
                            "]}");
}

// Waits until a run into `out` has staged a few frames; false when none did.
inline bool waitForStagedFrames(const fs::path& out) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const std::string& name : entries(out)) {
            if (name.rfind(".lidmorph-", 0) == 0 && entries(out / name).size() >= 3) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

} // namespace runner_tests
