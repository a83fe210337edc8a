// State behind MItGeometry: a mesh and the vertex ids to visit, ascending.
#pragma once

#include "Model.h"

#include <vector>

namespace lidhost {

class LIDHOST_API GeometryIterator {
public:
    Ref<MeshData> mesh;
    std::vector<int> ids;
    std::size_t position = 0;
    long steps = 0; // next() calls before the last reset, handed to the registry as the iterator goes
    bool readOnly = true;
};

} // namespace lidhost
