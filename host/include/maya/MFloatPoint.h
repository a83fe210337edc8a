// Single-precision homogeneous point (x, y, z, w), as meshes store their vertices.
#ifndef LIDHOST_MAYA_MFLOATPOINT_H
#define LIDHOST_MAYA_MFLOATPOINT_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MStatus.h>
#include <maya/MPoint.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MFloatPoint {
public:
    MFloatPoint();
    MFloatPoint(float xx, float yy, float zz = 0.0f, float ww = 1.0f);
    MFloatPoint(const float d[4]);
    MFloatPoint(const MPoint& point);

    // Rounds each component of the double point to float.
    MStatus setCast(const MPoint& point);

    bool operator==(const MFloatPoint& other) const;
    bool operator!=(const MFloatPoint& other) const;

    static const MFloatPoint origin;

    float x, y, z, w;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
