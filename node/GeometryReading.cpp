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

int readIterationIds(MItGeometry& iter, unsigned int count, std::vector<int>& ids, bool* consecutive) {
    ids.resize(count);
    int largest = -1;
    // Counted in the walk: how many ids follow their predecessor by one.
    unsigned int following = 0;
    unsigned int expected = 0;
    // count is the number of positions this iteration gave, so isDone need not be asked for
    // every vertex.
    for (unsigned int i = 0; i < count; ++i, iter.next()) {
        const int id = iter.index();
        ids[i] = id;
        following += static_cast<unsigned int>(i > 0 && static_cast<unsigned int>(id) == expected);
        expected = static_cast<unsigned int>(id) + 1u;
        if (id > largest) {
            largest = id;
        }
    }
    iter.reset();
    if (consecutive != NULL) {
        *consecutive = following + 1 >= count;
    }
    return largest;
}
