#ifndef LIDMORPH_SHAPING_MESHPOINTS_H
#define LIDMORPH_SHAPING_MESHPOINTS_H

// A mesh's vertices as the node reads them in one piece: single-precision xyz per vertex id.

#include <cstddef>

struct MeshPoints {
    const float* xyz; // NULL with count 0 for no points
    int count;
};

// The point of vertex id, or NULL for an id the mesh has no vertex for.
inline const float* meshPoint(const MeshPoints& mesh, int id) {
    return (id >= 0 && id < mesh.count) ? mesh.xyz + 3 * static_cast<std::size_t>(id) : NULL;
}

#endif
