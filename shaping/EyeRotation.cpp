/*
 * Reads a matrix's rotation as X, Y and Z angles in degrees, after Maya has re-expressed it in
 * kZYX order.
 */
#include "shaping/EyeRotation.h"

#include <maya/MStatus.h>
#include <maya/MTransformationMatrix.h>

#include "shaping/Constants.h"

bool eyeRotationDegrees(const MMatrix& eyeMatrix, double degrees[3]) {
    MTransformationMatrix tm;
    tm = eyeMatrix;
    MTransformationMatrix::RotationOrder order = MTransformationMatrix::kZYX;
    tm.reorderRotation(order);
    double rotation[3] = {0.0, 0.0, 0.0};
    MStatus status = tm.getRotation(rotation, order);
    for (int axis = 0; axis < 3; ++axis) {
        // Every entry is written even on failure, so degrees never keeps stale values.
        degrees[axis] = status == MS::kSuccess ? rotation[axis] * kRadiansToDegrees : 0.0;
    }
    return status == MS::kSuccess;
}
