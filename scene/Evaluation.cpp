#include "scene/Evaluation.h"

#include <stdexcept>

namespace runner {

namespace driver = lidhost::driver;

namespace {

void apply(driver::Node& node, const std::vector<PlugAction>& actions) {
    for (const PlugAction& action : actions) applyPlugValue(node, action.plug, action.value);
}

} // namespace

void playScene(const Scene& scene, driver::Node& node, const PlayOptions& options) {
    const int total = static_cast<int>(scene.frames.size());
    const int last = options.last > 0 ? options.last : total;
    driver::takeMessages(); // whatever came before belongs to no frame
    apply(node, scene.setup);
    for (int f = 1; f <= last; ++f) {
        const SceneFrame& frame = scene.frames[static_cast<std::size_t>(f - 1)];
        for (const PlugAction& removal : frame.removes) {
            if (!driver::removeElement(node, removal.plug) && options.onWarning) {
                options.onWarning(removal.where, "no such element; nothing removed");
            }
        }
        apply(node, frame.sets);

        FrameResult result;
        result.frame = f;
        for (std::size_t g = 0; g < scene.geometry.size(); ++g) {
            const SceneGeometry& geometry = scene.geometry[g];
            driver::DeformResult pass = driver::deform(node, geometry.mesh, geometry.worldMatrix, geometry.members,
                                                       static_cast<unsigned int>(g));
            if (!pass.status) {
                throw std::runtime_error("frame " + std::to_string(f) + ", geometry " + std::to_string(g) +
                                         ": the deform pass failed (" + pass.status.errorString().asChar() + ")");
            }
            result.points.push_back(std::move(pass.points));
        }
        result.messages = driver::takeMessages();
        if (options.onProgress) options.onProgress(f, last);
        if (f < options.first) continue;

        result.computeDisplacements = static_cast<int>(driver::getNumber(node, "computeDisplacements"));
        for (unsigned int index : driver::elementIndices(node, "maxDisplacement")) {
            const double value = driver::getNumber(node, "maxDisplacement[" + std::to_string(index) + "]");
            result.maxDisplacement.emplace_back(index, value);
        }
        if (options.onFrame) options.onFrame(std::move(result));
    }
}

} // namespace runner
