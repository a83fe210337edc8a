#ifndef LIDMORPH_SHAPING_BULGEDISPLACEMENT_H
#define LIDMORPH_SHAPING_BULGEDISPLACEMENT_H

// One vertex's push away from the eye, inside a cone about the +Z axis of the bulge frame.

#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

// p: the vertex in object space; K maps the bulge frame into object space, Kinv back.
// radius: the cone's half-angle in radians; table and step: the falloff samples over the
// normalised cone angle (kBulgeFalloffTable, kFalloffStep).
// Returns false, leaving D alone, outside the cone and at the frame's origin; otherwise writes
// the object-space displacement, strength * weight * falloff along the vertex's direction.
bool bulgeDisplacement(const MPoint& p, const MMatrix& K, const MMatrix& Kinv, double strength, double weight,
                       double radius, const double* table, double step, MVector& D);

#endif
