// 4x4 double matrix acting on row vectors: rows 0-2 are the images of the axes, row 3 the translation.
#ifndef LIDHOST_MAYA_MMATRIX_H
#define LIDHOST_MAYA_MMATRIX_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MStatus.h>

#define MMatrix_kTol 1.0e-10

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MMatrix {
public:
    MMatrix();
    MMatrix(const double m[4][4]);
    MMatrix(const float m[4][4]);

    double operator()(unsigned int row, unsigned int col) const;
    double& operator()(unsigned int row, unsigned int col);
    const double* operator[](unsigned int row) const;
    double* operator[](unsigned int row);

    MStatus get(double dest[4][4]) const;
    MStatus get(float dest[4][4]) const;

    // this x right: apply this first, then right.
    MMatrix operator*(const MMatrix& right) const;
    MMatrix& operator*=(const MMatrix& right);
    MMatrix operator*(double scalar) const;
    MMatrix& operator*=(double scalar);
    MMatrix operator+(const MMatrix& right) const;
    MMatrix& operator+=(const MMatrix& right);
    MMatrix operator-(const MMatrix& right) const;
    MMatrix& operator-=(const MMatrix& right);
    bool operator==(const MMatrix& other) const;
    bool operator!=(const MMatrix& other) const;

    // The identity when the matrix is singular (see isSingular).
    MMatrix inverse() const;
    MMatrix transpose() const;
    MMatrix& setToIdentity();
    MMatrix& setToProduct(const MMatrix& left, const MMatrix& right);
    // Classical adjugate: this x adjoint() = det4x4() x identity.
    MMatrix adjoint() const;
    // Divided by matrix[3][3]; unchanged when that is zero.
    MMatrix homogenize() const;
    double det4x4() const;
    double det3x3() const;
    // Determinant exactly zero or not finite.
    bool isSingular() const;
    // Every element within tolerance of the other's.
    bool isEquivalent(const MMatrix& other, double tolerance = MMatrix_kTol) const;

    static const MMatrix identity;

    double matrix[4][4];
};

LIDHOST_API MMatrix operator*(double scalar, const MMatrix& right);

OPENMAYA_NAMESPACE_CLOSE

#endif
