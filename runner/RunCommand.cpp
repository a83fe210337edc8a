#include "runner/RunCommand.h"

#include "scene/Errors.h"
#include "scene/Interruption.h"
#include "scene/Module.h"
#include "runner/FrameWriter.h"
#include "runner/NonFinitePoints.h"
#include "runner/Progress.h"
#include "scene/Report.h"
#include "check/SceneCheck.h"
#include "preview/ScenePreview.h"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <set>
#include <stdexcept>

namespace runner {

namespace driver = lidhost::driver;
namespace fs = std::filesystem;

namespace {

bool parseFrameNumber(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const std::from_chars_result parsed = std::from_chars(text.data(), end, value);
    return !text.empty() && parsed.ec == std::errc() && parsed.ptr == end;
}

} // namespace

Scene loadScene(const std::string& file) {
    ScopedNode check(kNodeType, "lidMorphCheck");
    return readScene(file, check.get());
}

std::pair<int, int> frameSpan(const std::optional<std::string>& text, const Scene& scene) {
    const int count = static_cast<int>(scene.frames.size());
    if (!text) return {1, count};
    const std::size_t colon = text->find(':');
    int first = 0, last = 0;
    if (colon == std::string::npos || !parseFrameNumber(text->substr(0, colon), first) ||
        !parseFrameNumber(text->substr(colon + 1), last)) {
        throw InputError("--frames", quoteInput(*text) + " is not A:B, two frame numbers counted from 1");
    }
    if (first < 1 || last < first || last > count) {
        throw InputError("--frames",
                         quoteInput(*text) + " is not within the scene's frames 1:" + std::to_string(count));
    }
    return {first, last};
}

int playToFolder(const Scene& scene, std::pair<int, int> span, bool points, OutputFolder& out,
                 const std::function<void(const FrameResult&)>& alsoOnFrame, const std::set<std::string>& alreadySaid) {
    Progress progress;
    int reported = 0;

    const auto warn = [&](const std::string& where, const std::string& what) {
        progress.clear();
        std::cerr << "lidmorph: warning: "
                  << driver::printable(scene.file + ": " + where + ": " + what, driver::kNoLimit) << '\n';
    };

    ScopedNode node(kNodeType, scene.name);
    // Declared after the node and joined before it goes: the writer reads the scene's meshes.
    FrameWriter writer(scene, points, out.stage(kReportName));
    PlayOptions play;
    play.first = span.first;
    play.last = span.second;
    play.onFrame = [&](FrameResult&& frame) {
        std::vector<fs::path> paths;
        for (std::size_t g = 0; g < frame.points.size(); ++g) {
            const NonFinitePoints bad = findNonFinite(frame.points[g]);
            if (bad.count > 0) {
                warn("frame " + std::to_string(frame.frame) + ", geometry " + std::to_string(g),
                     "the pass wrote " + std::to_string(bad.count) + (bad.count == 1 ? " point" : " points") +
                         " that " + (bad.count == 1 ? "is" : "are") + " not finite (the first is vertex " +
                         std::to_string(bad.first) + "); the files hold what it wrote");
            }
            paths.push_back(out.stage(frameFileName(g, frame.frame, scene.frames.size())));
        }
        if (alsoOnFrame) alsoOnFrame(frame);
        writer.write(std::move(frame), std::move(paths));
        ++reported;
    };
    play.onWarning = [&](const std::string& where, const std::string& what) {
        if (!alreadySaid.count(where)) warn(where, what);
    };
    play.onProgress = [&](int done, int total) {
        progress.update(done, total);
        stopIfInterrupted();
    };
    try {
        playScene(scene, node.get(), play);
    } catch (const driver::Error& e) {
        throw std::runtime_error(scene.file + ": " + e.what());
    }
    writer.finish();
    progress.clear();
    // The report goes in place last, so that a report always describes frames that are there.
    out.stage(kReportName);
    return reported;
}

int runCommand(const RunOptions& options) {
    noteInterruptions();
    LoadedModule module(options.plugin);
    checkOutputPath(options.out);
    const Scene scene = loadScene(options.scene);
    const std::pair<int, int> span = frameSpan(options.frames, scene);
    // The scene's own "checks" silence what it lists, as for `check`.
    std::set<std::string> removalsSaid;
    for (const SceneWarning& warning : checkScene(scene)) {
        if (warning.code == "remove-missing") removalsSaid.insert(warning.where);
        if (warning.silenced) continue;
        std::cerr << "lidmorph: warning: " << driver::printable(warningText(scene, warning), driver::kNoLimit) << '\n';
    }
    std::optional<ScenePreview> preview;
    if (options.preview) preview.emplace(scene, span, options.previewFrames);
    OutputFolder out(options.out, runOutputNames());
    // Before anything is staged: the commit must not replace or remove what the run reads.
    std::vector<std::string> read = {options.scene};
    read.insert(read.end(), scene.meshFiles.begin(), scene.meshFiles.end());
    out.refuseToReplace(read);
    int frames = 0;
    try {
        // Staged before the frames, so that the report still goes in place last.
        const fs::path previewPath = preview ? out.stage(kPreviewName) : fs::path();
        frames = playToFolder(
            scene, span, options.points, out,
            [&](const FrameResult& frame) {
                if (preview) preview->add(frame);
            },
            removalsSaid);
        if (preview) preview->draw(previewPath);
        stopIfInterrupted(); // drawing takes a while: a signal during it still leaves the folder as it was
        out.commit();
    } catch (...) {
        out.rethrowWithFinalNames(std::current_exception());
    }
    std::cout << "lidmorph: " << frames << (frames == 1 ? " frame" : " frames") << " of " << scene.geometry.size()
              << (scene.geometry.size() == 1 ? " geometry" : " geometries") << " written to " << options.out << " ("
              << kReportName << (preview ? std::string(", ") + kPreviewName : std::string())
              << (frames > 0 ? ", " + frameFileName(0, span.first, scene.frames.size()) + " ..." : "") << ")\n";
    return kExitSuccess;
}

} // namespace runner
