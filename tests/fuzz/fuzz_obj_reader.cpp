// OBJ bytes to a mesh: anything but a mesh or a clean InputError is a finding.
#include "FuzzModule.h"
#include "scene/Errors.h"
#include "scene/MeshIO.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzzing::kMaxInput) return 0;
    try {
        const lidhost::driver::Mesh mesh = runner::readObjText(fuzzing::text(data, size), "fuzz.obj");
        if (mesh.vertexCount() < 0) __builtin_trap();
    } catch (const runner::InputError&) {
        // The expected answer to bad input.
    }
    return 0;
}
