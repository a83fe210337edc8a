/*
 * Judges from geometry which lid each target closes and warns of pairs that close one lid twice or
 * have their lids swapped. meshSet keeps the meshes as the scene sets them; warnings then takes
 * each even element with its odd partner, sweepOf sums addLidSweep over all geometries, and
 * pairSideTrap compares the two sides. A mesh must have gone through meshSet before warnings can
 * judge its target.
 */
#include "check/LidSideTraps.h"

#include "check/EyeMatrixTraps.h"
#include "meshio/NumberFormat.h"
#include "node/ReadingRules.h"
#include "shaping/Constants.h"

#include <cmath>

namespace check {

namespace driver = lidhost::driver;

namespace {

// A mean sweep below a degree tells no lid: a target that slides its vertices sideways, or
// moves them both ways.
const double kSideBound = 0.01745329;

std::string element(unsigned int index) { return "inputTarget[" + std::to_string(index) + "].inputMesh"; }

// Divides by the moved count, so it is called only for a sweep whose side is known, which has at
// least one moved vertex. A mean of 0.35 radians is written as 20.1°.
std::string sideText(const LidSweep& sweep) {
    const double mean = sweep.sweep / static_cast<double>(sweep.moved);
    const double degrees = std::round(std::abs(mean) * kRadiansToDegrees * 10.0) / 10.0;
    return "closes the " + std::string(mean > 0.0 ? "lower" : "upper") + " lid (it moves " +
           std::to_string(sweep.moved) + (sweep.moved == 1 ? " vertex " : " vertices ") + (mean > 0.0 ? "up" : "down") +
           " about its frame's X axis, by " + meshio::doubleText(degrees) + "° on average)";
}

} // namespace

void addLidSweep(LidSweep& sweep, const std::vector<float>& lids, const std::vector<int>* visited,
                 const std::vector<float>& target, const MMatrix& frame) {
    const MMatrix into = frame.inverse();
    const std::size_t vertices = lids.size() / 3, targetVertices = target.size() / 3;
    const auto sweepOf = [&](double x, double y, double z) {
        // Points are row vectors, so the translation sits in row 3. The frame's x is not computed,
        // as a turn about X does not depend on it. The angle runs from +Z towards +Y: (0, 0, 1)
        // gives 0 and (0, 1, 1) gives 45°.
        const double fy = x * into[0][1] + y * into[1][1] + z * into[2][1] + into[3][1];
        const double fz = x * into[0][2] + y * into[1][2] + z * into[2][2] + into[3][2];
        return std::atan2(fy, fz);
    };
    const auto add = [&](std::size_t v) {
        if (v >= targetVertices) return;
        const float* p = &lids[v * 3];
        const float* t = &target[v * 3];
        bool moves = false;
        for (int a = 0; a < 3; ++a) {
            if (std::abs(static_cast<double>(t[a]) - static_cast<double>(p[a])) > kChangeTolerance) moves = true;
        }
        // Unmoved vertices are left out of the count too; counting them would pull the mean
        // towards 0 and could hide the side of a target that moves few vertices.
        if (!moves) return;
        const double delta = sweepOf(t[0], t[1], t[2]) - sweepOf(p[0], p[1], p[2]);
        // Skipped before the count and the sum change, so one bad point cannot spoil the whole
        // mean.
        if (!std::isfinite(delta)) return;
        ++sweep.moved;
        sweep.sweep += delta;
    };
    if (visited) {
        for (int v : *visited) add(static_cast<std::size_t>(v));
    } else {
        for (std::size_t v = 0; v < vertices; ++v) add(v);
    }
}

// 30 vertices with a summed sweep of 6 radians have a mean of 0.2, a lower lid. Vertices that move
// equally far up and down cancel out and give Unknown.
LidSide lidSide(const LidSweep& sweep) {
    if (sweep.moved == 0) return LidSide::Unknown;
    const double mean = sweep.sweep / static_cast<double>(sweep.moved);
    if (mean > kSideBound) return LidSide::Lower;
    if (mean < -kSideBound) return LidSide::Upper;
    return LidSide::Unknown;
}

std::optional<PairSideTrap> pairSideTrap(unsigned int even, const LidSweep& evenSweep, const LidSweep& oddSweep) {
    const unsigned int odd = even + 1;
    const LidSide evenSide = lidSide(evenSweep), oddSide = lidSide(oddSweep);
    // Both sides must be known, since an unclear target gives nothing to compare its partner with.
    if (evenSide == LidSide::Unknown || oddSide == LidSide::Unknown) return std::nullopt;
    const std::string slots = "a pair is a lower lid at its even element and an upper lid at its odd one";
    if (evenSide == oddSide) {
        // The member in the other lid's slot is named.
        const bool upper = evenSide == LidSide::Upper;
        // For the pair 2 and 3, two upper lids name element 2, the lower lid's slot, and two lower
        // lids name element 3.
        const unsigned int wrong = upper ? even : odd, right = upper ? odd : even;
        return PairSideTrap{"pair-same-side", wrong,
                            sideText(upper ? evenSweep : oddSweep) + ", as " + element(right) + " does: " + slots +
                                ", and with both targets on one lid the pair's blink closes that lid twice over and "
                                "leaves the " +
                                (upper ? "lower" : "upper") + " lid where it is"};
    }
    // The sides are known and differ by now, so an upper lid at the even element means a lower one
    // at the odd. The other arrangement is the right one and falls through to none.
    if (evenSide == LidSide::Upper) {
        return PairSideTrap{"pair-swapped", even,
                            sideText(evenSweep) + " and " + element(odd) + " " + sideText(oddSweep) +
                                ": the lids sit in each other's slots (" + slots +
                                "), so follow closes the lower lid as the eye looks down, blinkBias 0 keeps the upper "
                                "lid still instead of the lower, and the y offsets are flipped on the lower lid"};
    }
    return std::nullopt;
}

void LidSideCheck::meshSet(const std::string& plug, const driver::Mesh& mesh) {
    static const std::string kPrefix = "inputTarget[", kSuffix = "].inputMesh";
    // The strict length test leaves at least one character between prefix and suffix, so the two
    // can't overlap in a short plug.
    if (plug.compare(0, kPrefix.size(), kPrefix) != 0 || plug.size() <= kPrefix.size() + kSuffix.size() ||
        plug.compare(plug.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return;
    const std::string digits = plug.substr(kPrefix.size(), plug.size() - kPrefix.size() - kSuffix.size());
    // Lets only a plain index through: a longer path between the brackets, with a further
    // attribute or index in it, contains other characters and is ignored.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return;
    m_meshes[static_cast<unsigned int>(std::stoul(digits))] = mesh;
}

std::optional<LidSweep> LidSideCheck::sweepOf(unsigned int n, const scene::Scene& scene,
                                              const std::vector<std::optional<std::vector<int>>>& visited,
                                              const driver::Node& node) {
    const std::string it = "inputTarget[" + std::to_string(n) + "]";
    const auto mesh = m_meshes.find(n);
    // The stored mesh alone is not enough: nothing here erases it when the element is removed, so
    // the node is asked whether it still holds one.
    if (mesh == m_meshes.end() || !driver::hasMesh(node, it + ".inputMesh")) return std::nullopt;
    const MMatrix input = driver::getMatrix(node, it + ".inputMatrix");
    if (degenerateMatrix(input)) return std::nullopt; // the frame's own trap says so
    std::vector<MMatrix> frames;
    // The frame differs by geometry because each one's points are in its own object space.
    for (const scene::SceneGeometry& geometry : scene.geometry)
        frames.push_back(input * geometry.worldMatrix.inverse());
    // The kept sweep is reused only if the mesh has the same data address and every frame is
    // exactly equal. Points are not compared, which spares a walk over large meshes in frames that
    // leave the target alone.
    const auto kept = m_kept.find(n);
    if (kept != m_kept.end() && kept->second.mesh.data() == mesh->second.data() && kept->second.frames == frames)
        return kept->second.sweep;
    LidSweep sweep;
    for (std::size_t g = 0; g < scene.geometry.size(); ++g) {
        // All geometries add to one sweep, so lids split over several meshes are judged by a
        // common mean, weighted by moved vertices.
        addLidSweep(sweep, scene.geometry[g].mesh.pointArray(), visited[g] ? &*visited[g] : nullptr,
                    mesh->second.pointArray(), frames[g]);
    }
    m_kept[n] = Kept{mesh->second, frames, sweep};
    return sweep;
}

std::vector<SceneWarning> LidSideCheck::warnings(const scene::Scene& scene,
                                                 const std::vector<std::optional<std::vector<int>>>& visited,
                                                 const driver::Node& node) {
    std::vector<SceneWarning> found;
    const std::vector<unsigned int> elements = driver::elementIndices(node, "inputTarget");
    for (unsigned int n : elements) {
        // Each pair is reached through its even element, so it is reported once. With elements 2,
        // 3 and 5, element 2 is judged with 3, and 5 is passed over for want of an even partner.
        if (isOddMember(n)) continue;
        const std::optional<LidSweep> even = sweepOf(n, scene, visited, node);
        if (!even) continue;
        const std::optional<LidSweep> odd = sweepOf(pairOddIndex(n), scene, visited, node);
        if (!odd) continue;
        if (const std::optional<PairSideTrap> trap = pairSideTrap(n, *even, *odd)) {
            found.push_back(SceneWarning{trap->code, "", element(trap->element), trap->what});
        }
    }
    return found;
}

} // namespace check
