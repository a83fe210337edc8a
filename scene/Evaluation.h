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

namespace scene {

struct FrameResult {
    int frame = 0; // from 1, as the report counts
    std::vector<std::string> messages;
    int computeDisplacements = 0;
    std::vector<std::pair<unsigned int, double>> maxDisplacement;
    std::vector<std::vector<std::array<float, 3>>> points; // per geometry, every vertex
};

// The steps of playing a scene, for those who look on: the check reads the node's values as
// each frame leaves them, a caller says what a step did. Every step does nothing by default.
// Frames count from 1; the setup values are set at frame 0.
class PlayObserver {
public:
    virtual ~PlayObserver();
    virtual void removed(int frame, const PlugAction& removal, bool existed);
    virtual void set(int frame, const PlugAction& action);
    // Run when the player runs passes; only named when it sets values alone.
    virtual void command(int frame, const SceneCommand& command);
    // The frame's passes ran, or would run here when the player sets values alone.
    virtual void passes(int frame);
};

struct PlayOptions {
    // Frames before `first` are played for their effect on the node but not reported;
    // play stops after `last`.
    int first = 1;
    int last = 0; // 0: the last frame of the scene
    // Each reported frame, the callee's to keep.
    std::function<void(FrameResult&&)> onFrame;
    std::function<void(int played, int total)> onProgress;
};

// Plays a scene frame by frame, the one place the order of a frame's steps is written: its
// removals, its values, its command, one deform pass per geometry. Callers that do something
// between frames (look for an interruption, let go of a lock) call playNext themselves.
class ScenePlayer {
public:
    // Passes::Run plays on a node that deforms the scene's geometry; Passes::Skip only sets
    // the values (and runs no command), for a node that is looked at, as the check's is.
    enum class Passes { Run, Skip };
    ScenePlayer(const Scene& scene, lidhost::driver::Node& node, PlayObserver* observer = nullptr,
                Passes passes = Passes::Run)
        : m_scene(scene), m_node(node), m_observer(observer), m_passes(passes) {}
    // The frames played so far; the next is played()+1.
    int played() const { return m_played; }
    // Applies the setup values, once; the first playNext does it when this was not called.
    void start();
    // Plays the next frame; the frame's own results (messages, computeDisplacements,
    // maxDisplacement) only with `report`. Throws std::runtime_error when a pass fails.
    FrameResult playNext(bool report);

private:
    void apply(int frame, const std::vector<PlugAction>& actions);
    std::string sceneFailure(int frame, const std::string& where, const std::string& what) const;

    const Scene& m_scene;
    lidhost::driver::Node& m_node;
    PlayObserver* m_observer;
    Passes m_passes;
    bool m_started = false;
    int m_played = 0;
};

// Throws std::runtime_error when a pass fails; the scene was checked, so nothing else should.
void playScene(const Scene& scene, lidhost::driver::Node& node, const PlayOptions& options);

} // namespace scene
