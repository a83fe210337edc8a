// Rotation as three angles in radians about X, Y and Z, applied in the order's letter sequence.
#ifndef LIDHOST_MAYA_MEULERROTATION_H
#define LIDHOST_MAYA_MEULERROTATION_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MMatrix.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MEulerRotation {
public:
    enum RotationOrder { kXYZ, kYZX, kZXY, kXZY, kYXZ, kZYX };

    MEulerRotation();
    MEulerRotation(double xx, double yy, double zz, RotationOrder ord = kXYZ);

    // kXYZ gives RX*RY*RZ: X applied first to a row vector, Z last.
    MMatrix asMatrix() const;
    // The same rotation in another order, middle angle in [-pi/2, pi/2].
    MEulerRotation reorder(RotationOrder ord) const;
    MEulerRotation& reorderIt(RotationOrder ord);

    double x, y, z;
    RotationOrder order;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
