#ifndef LIDMORPH_SHAPING_BULGEDISPLACEMENT_H
#define LIDMORPH_SHAPING_BULGEDISPLACEMENT_H

// One vertex's push away from the eye, inside a cone about the +Z axis of the bulge frame.

#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

// The cone's half-angle in radians, and a cosine below which a direction lies plainly outside
// it, so that the arc cosine need not be taken.
struct BulgeCone {
    double radius;
    double outsideBelow;
};

// The cone of half-angle radius. The cosine test uses the cosine of the radius widened by a
// margin far above the error of cos and acos, and only where the angle is well conditioned,
// so it skips nothing that the arc-cosine test would let in.
BulgeCone bulgeCone(double radius);

// p: the vertex in object space; K maps the bulge frame into object space, Kinv back.
// table and step: the falloff samples over the normalised cone angle (kBulgeFalloffTable,
// kFalloffStep). Returns false, leaving D alone, outside the cone, at the frame's origin, for a
// weight of kBulgeWeightThreshold or less and where the push is exactly zero; otherwise writes
// the object-space displacement, strength * weight * falloff along the vertex's direction, as
// one lane of the pass's kernel computes it.
bool bulgeDisplacement(const MPoint& p, const MMatrix& K, const MMatrix& Kinv, double strength, double weight,
                       const BulgeCone& cone, const double* table, double step, MVector& D);

// The same, for a cone given by its radius alone.
bool bulgeDisplacement(const MPoint& p, const MMatrix& K, const MMatrix& Kinv, double strength, double weight,
                       double radius, const double* table, double step, MVector& D);

#endif
