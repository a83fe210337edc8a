// Plug paths through the driver's parser and every call that takes one, and the runner's
// "did you mean": anything but a result or a clean driver Error is a finding.
#include "FuzzModule.h"
#include "scene/AttributeNames.h"
#include "scene/Module.h"

namespace driver = lidhost::driver;

namespace {
// A path is short; longer inputs only repeat what shorter ones reach.
constexpr std::size_t kMaxPath = 1024;

template <class Call> void attempt(Call call) {
    try {
        call();
    } catch (const driver::Error&) {
        // The expected answer to a bad path.
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxPath) return 0;
    fuzzing::loadModuleOnce();
    static const driver::NodeTypeInfo type = driver::nodeTypeInfo(scene::kNodeType);
    const std::string path = fuzzing::text(data, size);
    scene::ScopedNode scoped(scene::kNodeType, "lidMorphFuzz");
    driver::Node& node = scoped.get();
    (void)scene::didYouMean(type, path);
    attempt([&] { driver::plugInfo(node, path); });
    attempt([&] { driver::exists(node, path); });
    attempt([&] { driver::getNumber(node, path); });
    attempt([&] { driver::getTriple(node, path); });
    attempt([&] { driver::getMatrix(node, path); });
    attempt([&] { driver::hasMesh(node, path); });
    attempt([&] { driver::elementIndices(node, path); });
    attempt([&] { driver::setNumber(node, path, 0.5); });
    attempt([&] { driver::setTriple(node, path, MVector(1, 2, 3)); });
    attempt([&] { driver::setMatrix(node, path, MMatrix()); });
    attempt([&] { driver::setMesh(node, path, driver::Mesh::fromPoints({{0, 0, 1}})); });
    attempt([&] { driver::createElement(node, path); });
    attempt([&] { driver::removeElement(node, path); });
    attempt([&] { driver::getNumber(node, path); });
    // The same path after an element of an array was parsed, which the parse remembers.
    attempt([&] { driver::setNumber(node, "wl[0].w[1]", 0.5); });
    attempt([&] { driver::plugInfo(node, path); });
    attempt([&] { driver::longPath(node, path); });
    attempt([&] { driver::setNumber(node, path, 0.5); });
    attempt([&] { driver::checkNumber(node, path, 0.5); });
    (void)driver::numberElement(node, path);
    return 0;
}
