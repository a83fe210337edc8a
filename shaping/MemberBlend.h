#ifndef LIDMORPH_SHAPING_MEMBERBLEND_H
#define LIDMORPH_SHAPING_MEMBERBLEND_H

// Moves the geometry toward one target: walks every vertex and adds its displacement to the
// delta buffer.

#include <maya/MFnMesh.h>
#include <maya/MItGeometry.h>
#include <maya/MMatrix.h>
#include <maya/MPointArray.h>
#include <maya/MVectorArray.h>

#include "shaping/PairResolution.h"

// points and deltas are indexed by iteration order; the meshes by vertex id. A vertex id
// beyond a mesh's vertex count takes the vertex's own position from that mesh, so that mesh
// neither moves it nor reads outside itself. Leaves the iterator reset.
void blendMember(MItGeometry& iter, const MPointArray& points, MVectorArray& deltas, const MFnMesh& target,
                 const MFnMesh& opposite, bool hasOpposite, const MMatrix& F, const MMatrix& Finv,
                 const LidParameters& lid, double offsetInfluenceAngle, double maxDisplacement);

#endif
