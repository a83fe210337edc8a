/*
 * Makes a grid of points on a unit sphere, turns chosen points about X to form blend targets, and
 * loads both into deformer nodes through the driver. A rig's constructor does this costly set-up,
 * so that pass() is left with a single deform call to time. The random choices come from
 * generators with a fixed seed, so separate processes build identical meshes and targets and their
 * times can be compared.
 */
#include "Workloads.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace bench {

// Fills a square grid of side by side points, then cuts it to count: 100000 gives side 317 and
// 100489 points, of which the last 489 go. The count must be at least 2, since side - 1 is a
// divisor.
Points shellPoints(int count) {
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    Points points;
    points.reserve(static_cast<std::size_t>(side) * side);
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            const double across = -0.8 + 1.6 * i / (side - 1);
            const double sweep = 0.1 + 0.9 * j / (side - 1);
            points.push_back(
                {std::sin(across), std::cos(across) * std::sin(sweep), std::cos(across) * std::cos(sweep)});
        }
    }
    points.resize(static_cast<std::size_t>(count));
    return points;
}

// Starting from a copy keeps unmoved vertices bit-identical to base, so a comparison finds no
// change there. moved needs an entry for each vertex of base.
Points turnedWhere(const Points& base, const std::vector<bool>& moved, double angle) {
    Points turned = base;
    for (std::size_t v = 0; v < base.size(); ++v) {
        if (!moved[v]) continue;
        const auto& p = base[v];
        const double rYZ = std::hypot(p[1], p[2]);
        // The angle is measured from +Z towards +Y, so a positive one lifts a point in front of
        // the eye. x and rYZ are kept, which leaves the point on its sphere.
        const double sweep = std::atan2(p[1], p[2]) + angle;
        turned[v] = {p[0], rYZ * std::sin(sweep), rYZ * std::cos(sweep)};
    }
    return turned;
}

std::vector<Points> stillTargets(const Points& base) {
    const std::size_t n = base.size();
    // Seeded afresh on each call, so Rig and NullRig get the same targets for the same base.
    std::mt19937 random(7);
    std::vector<Points> targets;
    for (int e = 0; e < 8; ++e) {
        std::vector<bool> moved(n, false);
        // The remainder needs a base that is not empty. Two targets may draw the same vertex.
        moved[random() % n] = true;
        targets.push_back(turnedWhere(base, moved, e % 2 ? 0.6 : -0.5));
    }
    return targets;
}

CoordinateArrays byCoordinate(const Points& points) {
    CoordinateArrays arrays;
    arrays.count = points.size();
    // Rounds up to a whole number of vectors: 100001 points become 100008, while 100000 stay as
    // they are.
    const std::size_t padded = (points.size() + kFloorPadding - 1) / kFloorPadding * kFloorPadding;
    for (std::size_t v = 0; v < padded; ++v) {
        const auto& p = points.empty() ? std::array<double, 3>{0.0, 0.0, 1.0} : points[std::min(v, points.size() - 1)];
        arrays.x.push_back(p[0]);
        arrays.y.push_back(p[1]);
        arrays.z.push_back(p[2]);
    }
    return arrays;
}

namespace {

// MMatrix starts as the identity and multiplies row vectors, so a positive angle turns +Y towards
// +Z, the opposite sense to turnedWhere.
MMatrix aboutX(double angle) {
    MMatrix m;
    m.matrix[1][1] = std::cos(angle);
    m.matrix[1][2] = std::sin(angle);
    m.matrix[2][1] = -std::sin(angle);
    m.matrix[2][2] = std::cos(angle);
    return m;
}

void setTarget(driver::Node& node, int element, const Points& points) {
    driver::setMesh(node, "it[" + std::to_string(element) + "].i", driver::Mesh::fromPoints(points));
}

} // namespace

// mesh is built from base, which relies on base being declared before it in the struct.
Rig::Rig(Workload workload, int vertexCount) : base(shellPoints(vertexCount)), mesh(driver::Mesh::fromPoints(base)) {
    const std::size_t n = base.size();
    std::mt19937 random(7);
    switch (workload) {
    case Workload::Dense:
        setTarget(*node, 0, turnedWhere(base, std::vector<bool>(n, true), -0.5));
        driver::setNumber(*node, "blend[0]", 0.5);
        break;
    case Workload::Still: {
        const std::vector<Points> targets = stillTargets(base);
        for (int e = 0; e < 8; ++e) {
            setTarget(*node, e, targets[e]);
            driver::setNumber(*node, "blend[" + std::to_string(e) + "]", 0.5);
        }
        break;
    }
    case Workload::Face:
    case Workload::FacePainted:
    case Workload::FaceGathering:
        for (int e = 0; e < 8; ++e) {
            std::vector<bool> moved(n, false);
            // About one vertex in 20 moves. The generator runs on from target to target, so their
            // sets differ, yet the three face workloads share the same eight.
            for (std::size_t v = 0; v < n; ++v) moved[v] = random() % 20 == 0;
            setTarget(*node, e, turnedWhere(base, moved, e % 2 ? 0.6 : -0.5));
            const std::string i = "[" + std::to_string(e) + "]";
            driver::setNumber(*node, "blend" + i, 0.3);
            driver::setNumber(*node, "twist" + i, 0.2);
            driver::setNumber(*node, "follow" + i, 0.5);
            driver::setNumber(*node, "followMaxAngle" + i, 40.0);
            driver::setNumber(*node, "followOpen" + i, 0.8);
            driver::setNumber(*node, "followClose" + i, 0.6);
            driver::setTriple(*node, "offsetMid" + i, MVector(0.05, 0.1, 0.02));
            driver::setMatrix(*node, "it" + i + ".em", aboutX(0.2));
            if (e % 2) {
                driver::setNumber(*node, "blink" + i, 0.4);
                driver::setNumber(*node, "blinkBias" + i, 0.5);
                driver::setNumber(*node, "offsetInfluenceAngle" + i, 60.0);
                driver::setNumber(*node, "bulgeDisplacement" + i, 0.05);
                driver::setNumber(*node, "bulgeRadius" + i, 30.0);
            }
        }
        // An empty list is not the same as no list: without one the deformer covers the whole
        // mesh.
        if (workload == Workload::FaceGathering) members = std::vector<int>();
        if (workload == Workload::FacePainted) {
            // Every block painted throughout: the pass's dearest case of painted weights.
            for (std::size_t v = 0; v < n; ++v) {
                // The weights cycle from 0.25 to 0.943 every 100 vertices, never reaching 0 or 1.
                driver::setNumber(*node, "weightList[0].weights[" + std::to_string(v) + "]",
                                  0.25 + 0.007 * static_cast<double>(v % 100));
            }
        }
        break;
    }
    pass(); // measures and stores
}

driver::DeformResult Rig::pass() { return driver::deform(*node, mesh, MMatrix(), members, 0); }

NullRig::NullRig(int vertexCount, bool withTargets, int probe)
    : base(shellPoints(vertexCount)), mesh(driver::Mesh::fromPoints(base)) {
    // Static, so later rigs in the process reuse the module that the first one loaded.
    static driver::Module* module = nullptr;
    testing_support::module(); // the lid module first, so that both are loaded side by side
    if (!module) module = driver::loadModule(BENCH_NULL_MODULE_PATH);
    // The name joins the kind of floor and the probe, as in serialFloor3, so rigs that differ in
    // either get different names.
    node = driver::createNode("benchNullDeformer", (withTargets ? "apiFloor" : "serialFloor") + std::to_string(probe));
    driver::setNumber(node, "probe", probe);
    if (withTargets) {
        const std::vector<Points> targets = stillTargets(base);
        for (std::size_t e = 0; e < targets.size(); ++e) {
            driver::setMesh(node, "target[" + std::to_string(e) + "]", driver::Mesh::fromPoints(targets[e]));
        }
    }
}

// The rig owns its node; copying is deleted in the header, so the node is not deleted twice.
NullRig::~NullRig() { driver::deleteNode(node); }

driver::DeformResult NullRig::pass() { return driver::deform(node, mesh, MMatrix(), std::nullopt, 0); }

} // namespace bench
