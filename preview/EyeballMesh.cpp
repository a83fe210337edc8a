/*
 * Builds the coloured faces of an eye sphere in a geometry's object space, and replays a scene's
 * plug actions to find the eye's turn in each frame. eyeTurns returns the matrices that
 * eyeballFaces takes as its turn, one at a time. The two share no state, but the replay depends on
 * order: every frame starts from what the frames before it left.
 */
#include "preview/EyeballMesh.h"

#include "scene/Module.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace preview {

namespace driver = lidhost::driver;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kRings = 24, kSegments = 48; // from the gaze to the back; around the gaze
// Where the iris and pupil end, as the cosine of the angle from the gaze (the viewer's).
constexpr double kIrisEdge = 0.85, kPupilEdge = 0.96;

// Row vector times matrix, with the translation in row 3: w is 1 for a point, and 0 for a
// direction, which must not be moved.
Vec times(const Vec& p, const MMatrix& m, double w) {
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + w * m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + w * m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + w * m[3][2]};
}

// "inputTarget[3].eyeMatrix" gives 3; none for another plug.
std::optional<unsigned int> targetIndex(const std::string& plug, const char* child) {
    static const std::string kPrefix = "inputTarget[";
    if (plug.compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
    const std::size_t close = plug.find(']', kPrefix.size());
    if (close == std::string::npos || close == kPrefix.size()) return std::nullopt;
    const std::string digits = plug.substr(kPrefix.size(), close - kPrefix.size());
    // Nine digits at most keep the number within an unsigned int, so stoul cannot throw.
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) return std::nullopt;
    // A null child accepts whatever follows the bracket; otherwise the rest must be exactly the
    // dot and the child's name.
    if (child && plug.compare(close + 1, std::string::npos, std::string(".") + child) != 0) return std::nullopt;
    return static_cast<unsigned int>(std::stoul(digits));
}

} // namespace

std::vector<EyeballFace> eyeballFaces(const scene::SceneEye& eye, const MMatrix& turn, const MMatrix& world) {
    MMatrix spin = turn;
    // Without its translation the turn spins the sphere about its own centre.
    spin.matrix[3][0] = spin.matrix[3][1] = spin.matrix[3][2] = 0.0;
    // The leftmost matrix applies first: the turn, then the eye's placement in the world, then the
    // way into object space.
    const MMatrix toObject = spin * eye.matrix * world.inverse();
    std::vector<Vec> rings[kRings + 1];
    for (int r = 0; r <= kRings; ++r) {
        const double polar = kPi * r / kRings; // 0 on the gaze
        for (int s = 0; s < kSegments; ++s) {
            const double around = 2.0 * kPi * s / kSegments;
            rings[r].push_back(
                {std::sin(polar) * std::cos(around), std::sin(polar) * std::sin(around), std::cos(polar)});
        }
    }
    std::vector<EyeballFace> faces;
    for (int r = 0; r < kRings; ++r) {
        for (int s = 0; s < kSegments; ++s) {
            // The last segment, 47, joins up with segment 0.
            const int next = (s + 1) % kSegments;
            const Vec local[4] = {rings[r][s], rings[r + 1][s], rings[r + 1][next], rings[r][next]};
            EyeballFace face;
            Vec middle = {0, 0, 0};
            for (const Vec& corner : local) {
                const Vec p =
                    times({corner.x * eye.radius, corner.y * eye.radius, corner.z * eye.radius}, toObject, 1.0);
                face.corners.push_back({float(p.x), float(p.y), float(p.z)});
                middle = middle + corner;
            }
            // The corners lie on a unit sphere about the origin, so their sum points outward even
            // at the poles, where two corners coincide and an edge has no length.
            const Vec outward = normalised(middle);
            face.normal = normalised(times(outward, toObject, 0.0));
            // Tested before the turn, so the colours travel with the eye. Bands are 7.5 degrees
            // wide: the first two, centred near 3.75 and 11.25 degrees, are pupil, the next two
            // iris.
            face.colour = outward.z > kPupilEdge ? kPupil : outward.z > kIrisEdge ? kIris : kSclera;
            faces.push_back(std::move(face));
        }
    }
    return faces;
}

std::vector<MMatrix> eyeTurns(const scene::Scene& scene) {
    scene::ScopedNode paths(scene::kNodeType, "lidMorphPreviewPaths");
    // Elements named by any plug are kept apart from those with an eyeMatrix, because the lowest
    // named one decides even when it has no matrix.
    std::set<unsigned int> named;
    std::map<unsigned int, MMatrix> eyes;
    const auto apply = [&](const std::vector<scene::PlugAction>& actions) {
        for (const scene::PlugAction& action : actions) {
            // Only a plug under an inputTarget element tells anything here: no long path for the rest.
            if (action.plug.compare(0, 2, "it") != 0 && action.plug.compare(0, 11, "inputTarget") != 0) continue;
            const std::string plug = driver::longPath(paths.get(), action.plug);
            if (const std::optional<unsigned int> n = targetIndex(plug, nullptr)) named.insert(*n);
            const std::optional<unsigned int> n = targetIndex(plug, "eyeMatrix");
            // A value of another kind leaves the element's earlier matrix in place.
            if (n && action.value.kind == scene::PlugValue::Kind::Matrix) eyes[*n] = action.value.matrix();
        }
    };
    const auto turn = [&]() {
        if (named.empty()) return MMatrix();
        // The set is ordered, so its first entry is the lowest index. With 0 named and a matrix
        // only on 2, the result is the identity.
        const auto found = eyes.find(*named.begin());
        return found == eyes.end() ? MMatrix() : found->second;
    };
    std::vector<MMatrix> turns;
    apply(scene.setup);
    turns.push_back(turn());
    for (const scene::SceneFrame& frame : scene.frames) {
        // Removals come before sets, so an element removed and set again in one frame ends up
        // present with its new values.
        for (const scene::PlugAction& removal : frame.removes) {
            const std::string plug = driver::longPath(paths.get(), removal.plug);
            if (const std::optional<unsigned int> n = targetIndex(plug, nullptr)) {
                if (plug.find('.') == std::string::npos) {
                    named.erase(*n); // the element itself
                    eyes.erase(*n);
                } else if (targetIndex(plug, "eyeMatrix")) {
                    // The element stays named, so its turn becomes the identity instead of passing
                    // to the next element.
                    eyes.erase(*n);
                }
            }
        }
        apply(frame.sets);
        turns.push_back(turn());
    }
    return turns;
}

} // namespace preview
