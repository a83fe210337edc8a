#include "node/GeometryReading.h"

#include <cstddef>

#include <maya/MStatus.h>

MeshPoints readMeshPoints(const MFnMesh& mesh) {
    MStatus status;
    MeshPoints points;
    points.xyz = mesh.getRawPoints(&status);
    points.count = mesh.numVertices();
    if (!status || points.xyz == NULL || points.count < 0) {
        points.xyz = NULL;
        points.count = 0;
    }
    return points;
}

int readIterationIds(MItGeometry& iter, unsigned int count, std::vector<int>& ids) {
    ids.resize(count);
    int largest = -1;
    unsigned int i = 0;
    for (; !iter.isDone() && i < count; iter.next()) {
        const int id = iter.index();
        ids[i++] = id;
        if (id > largest) {
            largest = id;
        }
    }
    // Positions and walk come from the same geometry; should they ever disagree, an unknown id
    // takes each vertex's own position from the targets.
    for (; i < count; ++i) {
        ids[i] = -1;
    }
    iter.reset();
    return largest;
}
