// OBJ bytes to a mesh: anything but a mesh or a clean InputError is a finding, and so is a
// file that reads otherwise when its parts are a few bytes each, so that every input goes
// through the split among threads and the joins after it.
#include "FuzzModule.h"
#include "base/Errors.h"
#include "meshio/ObjReader.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Read {
    std::vector<float> points;
    std::vector<int> counts, vertices;
    std::string error;
};

Read read(const std::string& text, std::size_t partBytes) {
    const std::size_t before = meshio::objPartBytes();
    meshio::setObjPartBytes(partBytes);
    Read result;
    try {
        const lidhost::driver::Mesh mesh = meshio::readObjText(text, "fuzz.obj");
        if (mesh.vertexCount() < 0) __builtin_trap();
        result.points = mesh.pointArray();
        result.counts = mesh.faceCounts();
        result.vertices = mesh.faceVertices();
    } catch (const base::InputError& e) {
        // The expected answer to bad input.
        result.error = e.what();
    }
    meshio::setObjPartBytes(before);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzzing::kMaxInput) return 0;
    const std::string text = fuzzing::text(data, size);
    const Read whole = read(text, meshio::objPartBytes());
    const Read parts = read(text, 16);
    const bool samePoints = whole.points.size() == parts.points.size() &&
                            (whole.points.empty() || std::memcmp(whole.points.data(), parts.points.data(),
                                                                 whole.points.size() * sizeof(float)) == 0);
    if (whole.error != parts.error || !samePoints || whole.counts != parts.counts || whole.vertices != parts.vertices)
        __builtin_trap();
    return 0;
}
