#ifndef LIDMORPH_SHAPING_MEMBERBLEND_H
#define LIDMORPH_SHAPING_MEMBERBLEND_H

// Moves a block of the geometry toward one target: the change test on every vertex, then the
// vertex blend of those that move, as lanes, each displacement added to its vertex's delta.

#include <maya/MMatrix.h>

#include "shaping/LaneKernels.h"
#include "shaping/MeshPoints.h"
#include "shaping/PairResolution.h"

// What one member's blend needs, gathered by the node before any vertex is visited.
struct MemberBlendInput {
    MeshPoints target;
    MeshPoints opposite;
    bool hasOpposite;
    BlendFrame frame;
};

// The blend constants of a member: F maps the target frame into object space, Finv back; A the
// offset influence angle in radians, M the maximum displacement.
BlendFrame blendFrame(const MMatrix& F, const MMatrix& Finv, const LidParameters& lid, double A, double M,
                      bool hasOpposite);

// Whether ids[0, count) run ids[0], ids[0] + 1, ...: a block of a whole mesh deformed.
bool consecutiveIds(const int* ids, unsigned int count);

// Adds the member's displacement to the deltas of block lanes [0, count), whose vertex ids are
// ids[0, count) (consecutive: as consecutiveIds says of them). A vertex id beyond a mesh takes the vertex's own
// position from that mesh, so that mesh neither moves it nor is read outside itself. goals and batch are working
// storage. Painted, a lane of painted weight 0 never passes the change test. Returns how many
// vertices passed it.
unsigned int blendMemberBlock(const LaneKernels& kernels, const MemberBlendInput& member, const int* ids,
                              bool consecutive, bool painted, BlockLanes& block, unsigned int count, BlockGoals& goals,
                              BlendBatch& batch);

#endif
