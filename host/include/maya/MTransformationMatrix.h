// A matrix taken apart into scale, rotation and translation (row-vector order S*R, then T).
#ifndef LIDHOST_MAYA_MTRANSFORMATIONMATRIX_H
#define LIDHOST_MAYA_MTRANSFORMATIONMATRIX_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MStatus.h>
#include <maya/MMatrix.h>
#include <maya/MVector.h>
#include <maya/MEulerRotation.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MTransformationMatrix {
public:
    enum RotationOrder { kInvalid, kXYZ, kYZX, kZXY, kXZY, kYXZ, kZYX, kLast };

    MTransformationMatrix();
    MTransformationMatrix(const MMatrix& src);
    MTransformationMatrix& operator=(const MMatrix& src);

    // Rebuilt from the parts; a matrix that could not be taken apart comes back as given.
    MMatrix asMatrix() const;
    // Each part moved the given fraction of the way from the identity.
    MMatrix asMatrix(double percent) const;
    MMatrix asMatrixInverse() const;
    MMatrix asRotateMatrix() const;
    MMatrix asScaleMatrix() const;

    // Radians, [0] = X, [1] = Y, [2] = Z whatever the order. kFailure and zeros when the
    // matrix has no rotation to give (a zero or non-finite scale).
    MStatus getRotation(double rotation[3], RotationOrder& order) const;
    OPENMAYA_DEPRECATED(2019, "the space is ignored: use getRotation(double[3], RotationOrder&)")
    MStatus getRotation(double rotation[3], RotationOrder& order, MSpace::Space space) const;
    // Same rotation, new order; the middle angle comes back in [-pi/2, pi/2].
    MStatus reorderRotation(const RotationOrder& order);
    RotationOrder rotationOrder(MStatus* ReturnStatus = NULL) const;
    MEulerRotation eulerRotation() const;
    MVector getTranslation(MSpace::Space space, MStatus* ReturnStatus = NULL) const;

private:
    MMatrix m_source;
    double m_translation[3];
    double m_rotation[3];
    double m_scale[3];
    double m_shear[3]; // xy, xz, yz, as the platform orders them
    RotationOrder m_order;
    bool m_decomposed;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
