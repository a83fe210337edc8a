/*
 * Builds three-float vectors, zero by default, with no w component.
 */
#include <maya/MFloatVector.h>

MFloatVector::MFloatVector() : x(0.0f), y(0.0f), z(0.0f) {}
MFloatVector::MFloatVector(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}
MFloatVector::MFloatVector(const float d[3]) : x(d[0]), y(d[1]), z(d[2]) {}
