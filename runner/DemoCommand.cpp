/*
 * Builds the demo rig in memory, stages it as meshes and a scene, loads that scene back, plays it
 * into the output folder and draws a contact sheet from a few frames. While the scene plays, a
 * callback copies out the points the sheet needs; their captions come later from the rig's own
 * animation values, so played frame numbers and rig.frames must stay in step. Staged files are
 * committed once, after the drawing.
 */
#include "runner/DemoCommand.h"

#include "runner/DemoRig.h"
#include "scene/ReadableJson.h"
#include "base/Errors.h"
#include "base/Interruption.h"
#include "meshio/ObjWriter.h"
#include "scene/Module.h"
#include "preview/Preview.h"
#include "runner/RunCommand.h"
#include "runner/ExitStatus.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <stdexcept>

namespace runner {

namespace fs = std::filesystem;

namespace {

// The frames on the contact sheet: open, closing, closed, opening, looking up, looking down.
const int kSheetFrames[] = {1, 4, 8, 13, 21, 25, 36, 40};

void writeFile(const fs::path& path, const std::string& text) {
    meshio::FileOutput out(path);
    out << text;
    out.close();
}

void writeMesh(OutputFolder& out, const preview::DemoMesh& mesh) {
    const fs::path path = out.stage(report::rigFileName(mesh.file));
    meshio::FileOutput file(path);
    meshio::writeObj(file, "lidmorph demo: " + mesh.file, mesh.points, mesh.faces);
    file.close();
}

std::string caption(const DemoFrame& frame) {
    char text[64];
    // The exact comparison holds because blink frames keep the default angle of 0.0 and the others
    // are rounded to four decimals. Frame 21 has an angle of about -18.12 and reads "eye up 18
    // deg".
    if (frame.eyeAngle == 0.0) {
        std::snprintf(text, sizeof text, "blink %.2f", frame.blink);
    } else {
        std::snprintf(text, sizeof text, "eye %s %.0f deg", frame.eyeAngle < 0.0 ? "up" : "down",
                      std::fabs(frame.eyeAngle));
    }
    return text;
}

// Stages the rig, plays it from its files and draws the sheet; returns the frames played.
int playDemo(const DemoRig& rig, OutputFolder& out) {
    // The rig goes out as files and is read back through the scene reader, so that what
    // the demo plays is what `lidmorph run` plays from the same scene.
    writeMesh(out, rig.lids);
    for (const preview::DemoMesh& target : rig.targets) writeMesh(out, target);
    writeMesh(out, rig.eye);
    const fs::path scenePath = out.stage(report::kRigSceneName);
    writeFile(scenePath, scene::readableJson(rig.scene) + "\n");
    // Loaded from the staged path, since nothing is committed yet; the meshes the scene names have
    // to be staged before this.
    const scene::Scene scene = loadScene(scenePath.string());

    std::map<int, std::vector<std::array<float, 3>>> sheet;
    // Indexing alone creates an empty entry, which is what the callback's count() looks for.
    for (int f : kSheetFrames) sheet[f];
    const int frames = playToFolder(scene, {1, static_cast<int>(scene.frames.size())}, false, out,
                                    [&](const scene::FrameResult& frame) {
                                        if (sheet.count(frame.frame)) sheet[frame.frame] = frame.points[0];
                                    });

    preview::PreviewInput preview;
    preview.title = "lidMorph demo: a blink (frames 1-16), then the eye looks up and down (17-48) and the lids follow";
    preview.layout = rig.layout;
    preview.eye = rig.eye;
    preview.lidRest = rig.lids.points;
    preview.lidFaces = rig.lids.faces;
    for (const auto& [frame, points] : sheet) {
        // Frame numbers start at 1 and rig.frames at 0, so frame 21 takes its caption from
        // rig.frames[20].
        const DemoFrame& animation = rig.frames[static_cast<std::size_t>(frame - 1)];
        preview.frames.push_back({frame, caption(animation), animation.eyeAngle, points});
    }
    preview::drawPreview(out.stage(report::kPreviewName), preview);
    base::stopIfInterrupted();
    out.commit();
    return frames;
}

} // namespace

int demoCommand(const std::string& outFolder, const std::string& plugin) {
    base::noteInterruptions();
    // Constructed before the rig and the output folder, so it is destroyed after them and outlives
    // the playing.
    scene::LoadedModule module(plugin);
    checkOutputPath(outFolder);
    const DemoRig rig = buildDemoRig();
    OutputFolder out(outFolder, report::demoOutputNames());
    int frames = 0;
    try {
        frames = playDemo(rig, out);
    } catch (...) {
        out.rethrowWithFinalNames(std::current_exception());
    }

    const fs::path folder(outFolder);
    // Reached only after the commit, so the paths printed are the final ones under outFolder.
    std::cout << "lidmorph demo: " << frames << " frames written to " << outFolder << "\n"
              << "  pictures: " << (folder / report::kPreviewName).string() << "\n"
              << "  the rig:  " << (folder / report::kRigSceneName).string() << " (lidmorph run "
              << (folder / report::kRigSceneName).string() << " --out ANOTHER_DIR plays it again)\n"
              << "  in a browser: lidmorph view " << (folder / report::kRigSceneName).string() << "\n";
    return kExitSuccess;
}

} // namespace runner
