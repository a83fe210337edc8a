#ifndef LIDMORPH_NODE_GEOMETRYREADING_H
#define LIDMORPH_NODE_GEOMETRYREADING_H

// Reading the host's geometry in one piece, so that per-vertex work never calls the host.

#include <vector>

#include <maya/MFnMesh.h>
#include <maya/MItGeometry.h>

#include "shaping/MeshPoints.h"

// A mesh's points in one read; a mesh that will not give them has none, so it moves nothing.
MeshPoints readMeshPoints(const MFnMesh& mesh);

// The vertex id of each of the count items the iterator yields (count: the positions it gave),
// by iteration order. Leaves the iterator reset. Returns the largest id (-1 for none); where
// consecutive is given, it tells whether the ids run ids[0], ids[0] + 1, ... (a whole mesh).
int readIterationIds(MItGeometry& iter, unsigned int count, std::vector<int>& ids, bool* consecutive = NULL);

#endif
