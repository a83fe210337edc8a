// Plays a scene on a node: the setup values once, then per frame the removals, the values
// and one deform pass per geometry, with node state carried from frame to frame.
#pragma once

#include "Driver.h"
#include "scene/Scene.h"

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace runner {

struct FrameResult {
    int frame = 0; // from 1, as the report counts
    std::vector<std::string> messages;
    int computeDisplacements = 0;
    std::vector<std::pair<unsigned int, double>> maxDisplacement;
    std::vector<std::vector<std::array<float, 3>>> points; // per geometry, every vertex
};

struct PlayOptions {
    // Frames before `first` are played for their effect on the node but not reported;
    // play stops after `last`.
    int first = 1;
    int last = 0; // 0: the last frame of the scene
    // Each reported frame, the callee's to keep.
    std::function<void(FrameResult&&)> onFrame;
    std::function<void(const std::string& where, const std::string& what)> onWarning;
    std::function<void(int played, int total)> onProgress;
};

// Plays a scene frame by frame, for callers that do something between frames (look for an
// interruption, let go of a lock). The first frame applies the setup values first.
class ScenePlayer {
public:
    ScenePlayer(const Scene& scene, lidhost::driver::Node& node) : m_scene(scene), m_node(node), m_paths(node) {}
    // The frames played so far; the next is played()+1.
    int played() const { return m_played; }
    // Applies the setup values, once; the first playNext does it when this was not called.
    void start();
    // Plays the next frame; the frame's own results (messages, computeDisplacements,
    // maxDisplacement) only with `report`. Throws std::runtime_error when a pass fails.
    FrameResult playNext(bool report,
                         const std::function<void(const std::string&, const std::string&)>& onWarning = {});

private:
    std::string sceneFailure(int frame, const std::string& where, const std::string& what) const;
    const Scene& m_scene;
    lidhost::driver::Node& m_node;
    lidhost::driver::PlugPaths m_paths; // a key per vertex reads its array's path once
    bool m_started = false;
    int m_played = 0;
};

// Throws std::runtime_error when a pass fails; the scene was checked, so nothing else should.
void playScene(const Scene& scene, lidhost::driver::Node& node, const PlayOptions& options);

} // namespace runner
