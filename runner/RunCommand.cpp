#include "runner/RunCommand.h"

#include "base/Errors.h"
#include "base/Interruption.h"
#include "scene/Module.h"
#include "runner/FrameWriter.h"
#include "runner/NonFinitePoints.h"
#include "runner/Progress.h"
#include "runner/ExitStatus.h"
#include "report/ReportWriter.h"
#include "check/SceneCheck.h"
#include "preview/ScenePreview.h"

#include <malloc.h>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace runner {

namespace driver = lidhost::driver;
namespace fs = std::filesystem;

namespace {

// What the C library allocates with pages of their own, and gives back to the system when freed.
const int kLargeBuffer = 1 << 20;

bool parseFrameNumber(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const std::from_chars_result parsed = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so the test against end refuses
    // trailing text such as "12x". A number too large for an int sets ec.
    return !text.empty() && parsed.ec == std::errc() && parsed.ptr == end;
}

} // namespace

scene::Scene loadScene(const std::string& file) {
    scene::ScopedNode check(scene::kNodeType, "lidMorphCheck");
    return scene::readScene(file, check.get());
}

std::pair<int, int> frameSpan(const std::optional<std::string>& text, const scene::Scene& scene) {
    const int count = static_cast<int>(scene.frames.size());
    if (!text) return {1, count};
    const std::size_t colon = text->find(':');
    int first = 0, last = 0;
    if (colon == std::string::npos || !parseFrameNumber(text->substr(0, colon), first) ||
        !parseFrameNumber(text->substr(colon + 1), last)) {
        throw base::InputError("--frames", base::quoteInput(*text) + " is not A:B, two frame numbers counted from 1");
    }
    if (first < 1 || last < first || last > count) {
        throw base::InputError("--frames", base::quoteInput(*text) +
                                               " is not within the scene's frames 1:" + std::to_string(count));
    }
    return {first, last};
}

int playToFolder(const scene::Scene& scene, std::pair<int, int> span, bool points, OutputFolder& out,
                 const std::function<void(const scene::FrameResult&)>& alsoOnFrame) {
    Progress progress;
    int reported = 0;

    const auto warn = [&](const std::string& where, const std::string& what) {
        progress.clear();
        std::cerr << "lidmorph: warning: "
                  << driver::printable(scene.file + ": " + where + ": " + what, driver::kNoLimit) << '\n';
    };

    scene::ScopedNode node(scene::kNodeType, scene.name);
    // Declared after the node and joined before it goes: the writer reads the scene's meshes.
    FrameWriter writer(scene, points, out.stage(report::kReportName));
    scene::PlayOptions play;
    play.first = span.first;
    play.last = span.second;
    play.onFrame = [&](scene::FrameResult&& frame) {
        std::vector<fs::path> paths;
        for (std::size_t g = 0; g < frame.points.size(); ++g) {
            const NonFinitePoints bad = findNonFinite(frame.points[g]);
            if (bad.count > 0) {
                warn("frame " + std::to_string(frame.frame) + ", geometry " + std::to_string(g),
                     "the pass wrote " + std::to_string(bad.count) + (bad.count == 1 ? " point" : " points") +
                         " that " + (bad.count == 1 ? "is" : "are") + " not finite (the first is vertex " +
                         std::to_string(bad.first) + "); the files hold what it wrote");
            }
            paths.push_back(out.stage(report::frameFileName(g, frame.frame, scene.frames.size())));
        }
        if (alsoOnFrame) alsoOnFrame(frame);
        writer.write(std::move(frame), std::move(paths));
        ++reported;
    };
    play.onProgress = [&](int done, int total) {
        progress.update(done, total);
        base::stopIfInterrupted();
    };
    try {
        scene::playScene(scene, node.get(), play);
    } catch (const driver::Error& e) {
        throw std::runtime_error(scene.file + ": " + e.what());
    }
    writer.finish();
    progress.clear();
    // The report goes in place last, so that a report always describes frames that are there.
    out.stage(report::kReportName);
    return reported;
}

int runCommand(const RunOptions& options) {
    // A mesh file's bytes, a frame's points and a pass's output mesh are made and freed again
    // and again. Past the first such free the C library would serve them from its heap, which
    // it keeps when they go: at a fixed threshold they stay the system's pages, given back as
    // each goes.
    mallopt(M_MMAP_THRESHOLD, kLargeBuffer);
    base::noteInterruptions();
    scene::LoadedModule module(options.plugin);
    checkOutputPath(options.out);
    const scene::Scene scene = loadScene(options.scene);
    const std::pair<int, int> span = frameSpan(options.frames, scene);
    // The scene's own "checks" silence what it lists, as for `check`; the check says what the
    // play's steps do that does nothing (a removal of no element), so the play says none of it.
    for (const check::SceneWarning& warning : check::checkScene(scene)) {
        if (warning.silenced) continue;
        std::cerr << "lidmorph: warning: " << driver::printable(check::warningText(scene, warning), driver::kNoLimit)
                  << '\n';
    }
    std::optional<preview::ScenePreview> preview;
    if (options.preview) preview.emplace(scene, span, options.previewFrames);
    OutputFolder out(options.out, report::runOutputNames());
    // Before anything is staged: the commit must not replace or remove what the run reads.
    std::vector<std::string> read = {options.scene};
    read.insert(read.end(), scene.meshFiles.begin(), scene.meshFiles.end());
    out.refuseToReplace(read);
    int frames = 0;
    try {
        // Staged before the frames, so that the report still goes in place last.
        const fs::path previewPath = preview ? out.stage(report::kPreviewName) : fs::path();
        frames = playToFolder(scene, span, options.points, out, [&](const scene::FrameResult& frame) {
            if (preview) preview->add(frame);
        });
        if (preview) preview->draw(previewPath);
        base::stopIfInterrupted(); // drawing takes a while: a signal during it still leaves the folder as it was
        out.commit();
    } catch (...) {
        out.rethrowWithFinalNames(std::current_exception());
    }
    std::cout << "lidmorph: " << frames << (frames == 1 ? " frame" : " frames") << " of " << scene.geometry.size()
              << (scene.geometry.size() == 1 ? " geometry" : " geometries") << " written to " << options.out << " ("
              << report::kReportName << (preview ? std::string(", ") + report::kPreviewName : std::string())
              << (frames > 0 ? ", " + report::frameFileName(0, span.first, scene.frames.size()) + " ..." : "") << ")\n";
    return kExitSuccess;
}

} // namespace runner
