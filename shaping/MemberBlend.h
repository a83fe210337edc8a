#ifndef LIDMORPH_SHAPING_MEMBERBLEND_H
#define LIDMORPH_SHAPING_MEMBERBLEND_H

// Moves the geometry toward one target: the vertex blend over a range of vertices, adding each
// displacement to the delta buffer.

#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include "shaping/MeshPoints.h"
#include "shaping/PairResolution.h"

// What one member's blend needs, gathered by the node before any vertex is visited.
struct MemberBlendInput {
    MeshPoints target;
    MeshPoints opposite;
    bool hasOpposite;
    MMatrix F, Finv;
    LidParameters lid;
    double offsetInfluenceAngle; // radians
    double maxDisplacement;
};

// Adds the displacement of vertices [begin, end) toward every member, each vertex summing the
// members in their order. points, ids and deltas are indexed by iteration order; the meshes by
// vertex id. A vertex id beyond a mesh takes the vertex's own position from that mesh, so that
// mesh neither moves it nor is read outside itself.
// Returns how many vertex-member pairs passed the change test.
unsigned int blendMembers(const MemberBlendInput* members, unsigned int memberCount, const MPoint* points,
                          const int* ids, unsigned int begin, unsigned int end, MVector* deltas);

#endif
