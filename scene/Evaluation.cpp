/*
 * Plays a scene on a driver node one frame at a time and hands back what the frame produced.
 * start() applies the setup values once; playNext() then takes a frame through removals, values,
 * command and deform passes on the same node, so a later frame can only be reached by playing
 * those before it. The observer hears of a removal or a value after it is done, but of a command
 * before it runs. playScene is the loop over playNext that reports a chosen range of frames.
 */
#include "scene/Evaluation.h"

#include "Printable.h"

#include <stdexcept>

namespace scene {

namespace driver = lidhost::driver;

PlayObserver::~PlayObserver() = default;
void PlayObserver::removed(int, const PlugAction&, bool) {}
void PlayObserver::set(int, const PlugAction&) {}
void PlayObserver::command(int, const SceneCommand&) {}
void PlayObserver::passes(int) {}

void ScenePlayer::apply(int frame, const std::vector<PlugAction>& actions) {
    for (const PlugAction& action : actions) {
        applyPlugValue(m_node, action.plug, action.value);
        if (m_observer) m_observer->set(frame, action);
    }
}

// The flag goes up before the work, so a start() that throws is not tried again by the next
// playNext.
void ScenePlayer::start() {
    if (m_started) return;
    m_started = true;
    if (m_passes == Passes::Run) {
        driver::takeMessages(); // whatever came before belongs to no frame
        // The geometry is connected into the deformer from the start, where a command finds it.
        for (std::size_t g = 0; g < m_scene.geometry.size(); ++g) {
            const SceneGeometry& geometry = m_scene.geometry[g];
            driver::setInputGeometry(m_node, geometry.mesh, geometry.worldMatrix, geometry.members,
                                     static_cast<unsigned int>(g));
        }
    }
    // With Passes::Skip this is the whole of start(): no geometry is handed to the node.
    apply(0, m_scene.setup);
}

// "scene.json: frame 2, frames[1].command: ...": which scene, which frame, what failed.
std::string ScenePlayer::sceneFailure(int frame, const std::string& where, const std::string& what) const {
    return lidhost::driver::printable(m_scene.file, lidhost::driver::kPathLimit) + ": frame " + std::to_string(frame) +
           ", " + where + ": " + what;
}

// The count goes up before anything runs, so a frame that throws still counts as played. The
// caller must keep played() below the scene's number of frames, as it is not checked here.
FrameResult ScenePlayer::playNext(bool report) {
    start();
    const int f = ++m_played;
    const SceneFrame& frame = m_scene.frames[static_cast<std::size_t>(f - 1)];
    // Removals come before the sets: an element that one frame both removes and sets ends up set,
    // where the other order would take the new value away.
    for (const PlugAction& removal : frame.removes) {
        const bool existed = driver::removeElement(m_node, removal.plug);
        if (m_observer) m_observer->removed(f, removal, existed);
    }
    apply(f, frame.sets);
    FrameResult result;
    result.frame = f;
    if (frame.command) {
        if (m_observer) m_observer->command(f, *frame.command);
        if (m_passes == Passes::Run) {
            const std::vector<std::string>& words = frame.command->words;
            try {
                // The first word is the command's name and the rest are its arguments, so the list
                // must not be empty.
                driver::executeCommand(words.front(), std::vector<std::string>(words.begin() + 1, words.end()));
            } catch (const driver::Error& e) {
                throw std::runtime_error(sceneFailure(f, frame.command->where, e.what()));
            }
        }
    }
    if (m_passes == Passes::Skip) {
        if (m_observer) m_observer->passes(f);
        return result;
    }

    // The position in the scene is the index the pass runs at, the same one start() connected the
    // geometry under.
    for (std::size_t g = 0; g < m_scene.geometry.size(); ++g) {
        const SceneGeometry& geometry = m_scene.geometry[g];
        driver::DeformResult pass =
            driver::deform(m_node, geometry.mesh, geometry.worldMatrix, geometry.members, static_cast<unsigned int>(g));
        if (!pass.status) {
            throw std::runtime_error(
                sceneFailure(f, "geometry " + std::to_string(g),
                             std::string("the deform pass failed (") + pass.status.errorString().asChar() + ")"));
        }
        result.points.push_back(std::move(pass.points));
    }
    if (m_observer) m_observer->passes(f);
    // Taken even when the frame is not reported, so that its messages do not turn up in the next
    // one that is.
    result.messages = driver::takeMessages();
    if (!report) return result;
    result.computeDisplacements = static_cast<int>(driver::getNumber(m_node, "computeDisplacements"));
    for (unsigned int index : driver::elementIndices(m_node, "maxDisplacement")) {
        const double value = driver::getNumber(m_node, "maxDisplacement[" + std::to_string(index) + "]");
        result.maxDisplacement.emplace_back(index, value);
    }
    return result;
}

void playScene(const Scene& scene, driver::Node& node, const PlayOptions& options) {
    const int total = static_cast<int>(scene.frames.size());
    // In a scene of 10 frames, last 0 plays to frame 10 and last 4 stops after frame 4.
    const int last = options.last > 0 ? options.last : total;
    ScenePlayer player(scene, node);
    player.start();
    while (player.played() < last) {
        // played() + 1 is the frame about to be played: with first at 3, frames 1 and 2 run with
        // report false and frame 3 is the first with true.
        FrameResult result = player.playNext(player.played() + 1 >= options.first);
        if (options.onProgress) options.onProgress(result.frame, last);
        if (result.frame >= options.first && options.onFrame) options.onFrame(std::move(result));
    }
}

} // namespace scene
