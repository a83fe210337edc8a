#ifndef LIDMORPH_NODE_GEOMETRYREADING_H
#define LIDMORPH_NODE_GEOMETRYREADING_H

// Reading the host's geometry in one piece, so that per-vertex work never calls the host.

#include <vector>

#include <maya/MDataBlock.h>
#include <maya/MFnMesh.h>
#include <maya/MIntArray.h>
#include <maya/MItGeometry.h>
#include <maya/MObject.h>

#include "shaping/MeshPoints.h"

// A mesh's points in one read; a mesh that will not give them has none, so it moves nothing.
MeshPoints readMeshPoints(const MFnMesh& mesh);

// What a geometry's component group holds, as its one call gives it.
enum SetMembers {
    kNoSuchGroup, // no group of that id (or not one of single-indexed components)
    kWholeMesh,   // a complete component: every vertex, listed nowhere
    kListedIds    // the ids the component lists, in its order, duplicates and all
};
SetMembers readSetMembers(MObject& geometry, int groupId, MIntArray& listed);

// The vertex id of each of the count items the pass's iterator yields (count: the positions it
// gave), by iteration order: in one piece from the deformer's set on the geometry being
// deformed (input[multiIndex]'s geometry and the group its groupId names) where that
// names exactly the items the iterator visits (every vertex in order, or ascending ids each
// once within the mesh), otherwise by walking the iterator, which it leaves reset. listed is
// scratch kept from pass to pass. Returns the largest id (-1 for none); where consecutive is
// given, it tells whether the ids run ids[0], ids[0] + 1, ... (a whole mesh).
int readIterationIds(MDataBlock& block, unsigned int multiIndex, MItGeometry& iter, unsigned int count,
                     std::vector<int>& ids, MIntArray& listed, bool* consecutive = NULL);

// The same by walking the iterator alone.
int walkIterationIds(MItGeometry& iter, unsigned int count, std::vector<int>& ids, bool* consecutive = NULL);

#endif
