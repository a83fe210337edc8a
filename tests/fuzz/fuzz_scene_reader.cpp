// Scene bytes to a checked scene on a check node, and its traps: anything but a clean
// InputError (a crash, a sanitizer report, another exception) is a finding. Mesh files are found beside the demo's
// scene, so that seeds naming its OBJ files read them.
#include "FuzzModule.h"
#include "base/Errors.h"
#include "scene/Module.h"
#include "scene/Scene.h"
#include "check/SceneCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzzing::kMaxInput) return 0;
    fuzzing::loadModuleOnce();
    scene::ScopedNode check(scene::kNodeType, "lidMorphCheck");
    try {
        const scene::Scene scene = scene::readSceneText(fuzzing::text(data, size),
                                                        LIDMORPH_SOURCE_DIR "/examples/demo/scene.json", check.get());
        check::checkScene(scene);
    } catch (const base::InputError&) {
        // The expected answer to bad input.
    }
    return 0;
}
