// Single-precision direction (x, y, z).
#ifndef LIDHOST_MAYA_MFLOATVECTOR_H
#define LIDHOST_MAYA_MFLOATVECTOR_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>

// Groups three public floats; zz defaults to 0, so MFloatVector(1, 2) passes 1, 2, 0.
OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MFloatVector {
public:
    MFloatVector();
    MFloatVector(float xx, float yy, float zz = 0.0f);
    // The 3 is not enforced: the parameter is a plain pointer.
    MFloatVector(const float d[3]);

    float x, y, z;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
