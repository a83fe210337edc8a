// The demo rig as a scene file with its OBJ meshes beside it, in a folder of its own: what the
// viewer's tests serve.
#pragma once

#include "meshio/ObjWriter.h"
#include "meshio/TextOutput.h"
#include "runner/DemoRig.h"
#include "scene/ReadableJson.h"
#include "scene/Scene.h"
#include "tests/runner/TempFolder.h"

#include <string>
#include <vector>

namespace viewer_tests {

// Writes the rig into `folder`; the scene file's path.
inline std::string writeDemoScene(const runner_tests::TempFolder& folder) {
    const runner::DemoRig rig = runner::buildDemoRig();
    std::vector<preview::DemoMesh> meshes = rig.targets;
    meshes.push_back(rig.lids);
    for (const preview::DemoMesh& mesh : meshes) {
        meshio::FileOutput out(folder / mesh.file);
        meshio::writeObj(out, mesh.file, mesh.points, mesh.faces);
        out.close();
    }
    const std::string scene = (folder / "scene.json").string();
    runner_tests::writeFile(scene, scene::readableJson(rig.scene));
    return scene;
}

} // namespace viewer_tests
