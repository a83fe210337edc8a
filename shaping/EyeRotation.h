// The eye's rotation as the node breaks it down for follow: Z, then Y, then X, in degrees.
// Shared by the pass and the rig's check, so that both read the same angles.
#ifndef LIDMORPH_SHAPING_EYE_ROTATION_H
#define LIDMORPH_SHAPING_EYE_ROTATION_H

#include <maya/MMatrix.h>

// Fills degrees[0..2] with the X, Y and Z angles; false (and zeros) when the matrix has none.
bool eyeRotationDegrees(const MMatrix& eyeMatrix, double degrees[3]);

#endif
