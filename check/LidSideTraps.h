// Which lid each target closes, read from its geometry: the mean sweep of the vertices it
// moves, about its frame's X axis, upward (a lower lid closing) or downward (an upper lid);
// and the pairs whose two targets close the same lid, or sit in each other's slots (the even
// element is the lower lid, the odd one the upper).
#pragma once

#include "Driver.h"
#include "check/SceneCheck.h"
#include "scene/Scene.h"

#include <maya/MMatrix.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace check {

// The vertices a target moves and their sweep toward it, in radians, upward (+Y of the frame)
// positive.
struct LidSweep {
    long long moved = 0;
    double sweep = 0.0; // summed over the moved vertices
};

// Adds one geometry's visited vertices: `lids` its points (x y z each, object space),
// `visited` its members sorted (null: every vertex), `target` the target mesh's points, and
// `frame` the target frame in the geometry's object space (inputMatrix × the inverse world
// matrix). A vertex moves as the pass decides it: some coordinate off its target point by more
// than the change tolerance. Vertex ids the target lacks are skipped.
void addLidSweep(LidSweep& sweep, const std::vector<float>& lids, const std::vector<int>* visited,
                 const std::vector<float>& target, const MMatrix& frame);

enum class LidSide { Unknown, Lower, Upper };
// Unknown when the target moves nothing, or its vertices sweep less than a degree on average.
LidSide lidSide(const LidSweep& sweep);

struct PairSideTrap {
    std::string code;     // pair-same-side, pair-swapped
    unsigned int element; // the inputTarget element named: the one in the wrong slot
    std::string what;
};
// The trap of pair `even`, `even` + 1, both holding a target.
std::optional<PairSideTrap> pairSideTrap(unsigned int even, const LidSweep& evenSweep, const LidSweep& oddSweep);

// The check's side of it: the target meshes as the scene sets them (the node only tells their
// vertex counts), each target's sweep kept while its mesh and frames stay.
class LidSideCheck {
public:
    // Every mesh value the scene sets, by the plug's long path.
    void meshSet(const std::string& plug, const lidhost::driver::Mesh& mesh);
    // The traps of the node's state; `where` is left to the caller.
    std::vector<SceneWarning> warnings(const scene::Scene& scene,
                                       const std::vector<std::optional<std::vector<int>>>& visited,
                                       const lidhost::driver::Node& node);

private:
    struct Kept {
        lidhost::driver::Mesh mesh;
        std::vector<MMatrix> frames; // per geometry
        LidSweep sweep;
    };
    std::optional<LidSweep> sweepOf(unsigned int element, const scene::Scene& scene,
                                    const std::vector<std::optional<std::vector<int>>>& visited,
                                    const lidhost::driver::Node& node);

    std::map<unsigned int, lidhost::driver::Mesh> m_meshes; // inputTarget[i].inputMesh
    std::map<unsigned int, Kept> m_kept;
};

} // namespace check
