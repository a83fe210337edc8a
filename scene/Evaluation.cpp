#include "scene/Evaluation.h"

#include "Printable.h"

#include <stdexcept>

namespace runner {

namespace driver = lidhost::driver;

namespace {

void apply(driver::PlugPaths& paths, const std::vector<PlugAction>& actions) {
    for (const PlugAction& action : actions) applyPlugValue(paths, action.plug, action.value);
}

} // namespace

void ScenePlayer::start() {
    if (m_started) return;
    m_started = true;
    driver::takeMessages(); // whatever came before belongs to no frame
    // The geometry is connected into the deformer from the start, where a command finds it.
    for (std::size_t g = 0; g < m_scene.geometry.size(); ++g) {
        const SceneGeometry& geometry = m_scene.geometry[g];
        driver::setInputGeometry(m_node, geometry.mesh, geometry.worldMatrix, geometry.members,
                                 static_cast<unsigned int>(g));
    }
    apply(m_paths, m_scene.setup);
}

// "scene.json: frame 2, frames[1].command: ...": which scene, which frame, what failed.
std::string ScenePlayer::sceneFailure(int frame, const std::string& where, const std::string& what) const {
    return lidhost::driver::printable(m_scene.file, lidhost::driver::kPathLimit) + ": frame " + std::to_string(frame) +
           ", " + where + ": " + what;
}

FrameResult ScenePlayer::playNext(bool report,
                                  const std::function<void(const std::string&, const std::string&)>& onWarning) {
    start();
    const int f = ++m_played;
    const SceneFrame& frame = m_scene.frames[static_cast<std::size_t>(f - 1)];
    for (const PlugAction& removal : frame.removes) {
        if (!driver::removeElement(m_node, removal.plug) && onWarning) {
            onWarning(removal.where, "no such element; nothing removed");
        }
    }
    apply(m_paths, frame.sets);
    if (frame.command) {
        const std::vector<std::string>& words = frame.command->words;
        try {
            driver::executeCommand(words.front(), std::vector<std::string>(words.begin() + 1, words.end()));
        } catch (const driver::Error& e) {
            throw std::runtime_error(sceneFailure(f, frame.command->where, e.what()));
        }
    }

    FrameResult result;
    result.frame = f;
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
    const int last = options.last > 0 ? options.last : total;
    ScenePlayer player(scene, node);
    player.start();
    while (player.played() < last) {
        FrameResult result = player.playNext(player.played() + 1 >= options.first, options.onWarning);
        if (options.onProgress) options.onProgress(result.frame, last);
        if (result.frame >= options.first && options.onFrame) options.onFrame(std::move(result));
    }
}

} // namespace runner
