// The benchmark's rigs, built through the driver on the loaded module: a lid-shaped grid on
// the eye's shell and targets that turn chosen vertices about the eye's X axis.
#pragma once

#include "VectorFloor.h"
#include "support/Module.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bench {

using testing_support::Points;
namespace driver = lidhost::driver;

// About `count` points on the unit shell in front of the eye, row by row.
Points shellPoints(int count);

// base with every `moved` vertex turned about X by angle (radians); the rest stay.
Points turnedWhere(const Points& base, const std::vector<bool>& moved, double angle);

// The still workload's eight targets: each moves one vertex of base.
std::vector<Points> stillTargets(const Points& base);

// Points per coordinate, padded for the widest vector.
CoordinateArrays byCoordinate(const Points& points);

enum class Workload {
    Dense,         // one target moving every vertex
    Still,         // eight targets moving one vertex each
    Face,          // eight targets moving 5 % each, follow, blink, offsets, bulge on the odd members
    FacePainted,   // the face with a painted weight on every vertex, none of them 0 or 1
    FaceGathering, // the face on a deformer set that holds no vertex: what reading its inputs costs
};

// A node set up for the workload and measured once ("Stored" from then on).
struct Rig {
    Rig(Workload workload, int vertexCount);
    driver::DeformResult pass();

    testing_support::ScopedNode node{"bench"};
    Points base;
    driver::Mesh mesh;
    std::optional<std::vector<int>> members; // none: the set holds the whole mesh
};

// The floors' rig: the null deformer of the bench's own module on the same mesh, holding the
// still workload's eight targets (the API floor) or none (the serial floor), doing what its
// probe value says (NullDeformer.cpp: 0 the floor, 1 the floor with the ids in one call, 2 to 5
// one step of it alone, 6 an empty parallel region).
struct NullRig {
    NullRig(int vertexCount, bool withTargets, int probe = 0);
    ~NullRig();
    NullRig(const NullRig&) = delete;
    NullRig& operator=(const NullRig&) = delete;
    driver::DeformResult pass();

    driver::Node node;
    Points base;
    driver::Mesh mesh;
};

} // namespace bench
