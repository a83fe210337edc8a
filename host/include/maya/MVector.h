// Double-precision direction (x, y, z); matrices act on it without their translation row.
#ifndef LIDHOST_MAYA_MVECTOR_H
#define LIDHOST_MAYA_MVECTOR_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MStatus.h>
#include <maya/MMatrix.h>
#include <maya/MFloatVector.h>

#define MVector_kTol 1.0e-10

OPENMAYA_MAJOR_NAMESPACE_OPEN

// MPoint.h includes this header, so the two cannot both come first.
class MPoint;

class LIDHOST_API MVector {
public:
    MVector();
    MVector(double xx, double yy, double zz = 0.0);
    MVector(const MPoint& point); // drops w
    MVector(const MFloatVector& other);
    MVector(const double d[3]);

    double operator[](unsigned int i) const;
    double& operator[](unsigned int i);
    double operator()(unsigned int i) const;
    double& operator()(unsigned int i);

    // Scales to unit length; a vector with squared length <= 1e-20 stays as it is. Always kSuccess.
    MStatus normalize();
    MVector normal() const;
    double length() const;

    double operator*(const MVector& right) const;  // dot
    MVector operator^(const MVector& right) const; // cross
    MVector operator*(double scalar) const;
    MVector& operator*=(double scalar);
    MVector operator/(double scalar) const;
    MVector& operator/=(double scalar);
    MVector operator+(const MVector& right) const;
    MVector& operator+=(const MVector& right);
    MVector operator-(const MVector& right) const;
    MVector& operator-=(const MVector& right);
    MVector operator-() const;

    // Row vector times the upper 3x3 of the matrix.
    MVector operator*(const MMatrix& right) const;
    MVector& operator*=(const MMatrix& right);

    bool operator==(const MVector& other) const;
    bool operator!=(const MVector& other) const;
    // Distance between the two at most tolerance.
    bool isEquivalent(const MVector& other, double tolerance = MVector_kTol) const;

    static const MVector zero;
    static const MVector one;
    static const MVector xAxis;
    static const MVector yAxis;
    static const MVector zAxis;
    static const MVector xNegAxis;
    static const MVector yNegAxis;
    static const MVector zNegAxis;

    double x, y, z;
};

LIDHOST_API MVector operator*(double scalar, const MVector& right);
// Column-vector convention (matrix on the left), upper 3x3 only.
LIDHOST_API MVector operator*(const MMatrix& left, const MVector& right);

OPENMAYA_NAMESPACE_CLOSE

#endif
