// Double-precision homogeneous point (x, y, z, w); matrices act on it with their translation row.
#ifndef LIDHOST_MAYA_MPOINT_H
#define LIDHOST_MAYA_MPOINT_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MStatus.h>
#include <maya/MMatrix.h>
#include <maya/MVector.h>

#define MPoint_kTol 1.0e-10

OPENMAYA_MAJOR_NAMESPACE_OPEN

// MFloatPoint.h includes this header, so the two cannot both come first.
class MFloatPoint;

class LIDHOST_API MPoint {
public:
    MPoint();
    MPoint(double xx, double yy, double zz = 0.0, double ww = 1.0);
    MPoint(const double d[4]);
    MPoint(const float d[4]);
    MPoint(const MVector& vector); // w = 1
    MPoint(const MFloatPoint& point);

    double operator[](unsigned int i) const;
    double& operator[](unsigned int i);
    double operator()(unsigned int i) const;
    double& operator()(unsigned int i);

    // Cartesian difference (both sides are cartesianized when a w is not 1).
    MVector operator-(const MPoint& other) const;
    // These cartesianize this point first when its w is not 1.
    MPoint operator+(const MVector& vector) const;
    MPoint operator-(const MVector& vector) const;
    MPoint& operator+=(const MVector& vector);
    MPoint& operator-=(const MVector& vector);

    // Row vector (w included) times the matrix; the result is not divided by its w.
    MPoint operator*(const MMatrix& right) const;
    MPoint& operator*=(const MMatrix& right);

    // x, y, z scaled; w kept.
    MPoint operator*(const double scalar) const;
    MPoint operator/(const double scalar) const;

    bool operator==(const MPoint& other) const;
    bool operator!=(const MPoint& other) const;
    // Distance between the two (over x, y, z and w) at most tolerance.
    bool isEquivalent(const MPoint& other, double tolerance = MPoint_kTol) const;

    // (W*x, W*y, W*z, W) -> (x, y, z, 1). A point with w = 0 has no cartesian form and stays.
    MPoint& cartesianize();
    // (W*x, W*y, W*z, W) -> (x, y, z, W). Unchanged when w = 0.
    MPoint& rationalize();
    // (x, y, z, W) -> (W*x, W*y, W*z, W).
    MPoint& homogenize();
    double distanceTo(const MPoint& other) const;

    static const MPoint origin;

    double x, y, z, w;
};

// Column-vector convention (matrix on the left).
LIDHOST_API MPoint operator*(const MMatrix& left, const MPoint& right);

OPENMAYA_NAMESPACE_CLOSE

#endif
