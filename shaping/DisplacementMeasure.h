#ifndef LIDMORPH_SHAPING_DISPLACEMENTMEASURE_H
#define LIDMORPH_SHAPING_DISPLACEMENTMEASURE_H

// The largest sweep-angle change between the geometry and one target, over the vertices the
// target moves: the divisor that scales the offset curves' effect.

#include <maya/MDataHandle.h>
#include <maya/MFnMesh.h>
#include <maya/MItGeometry.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>

// |sweep(T) - sweep(P)| in the target frame, not wrapped; or -1.0 when T is within 0.0001 of
// P on every axis (the vertex does not move).
double sweepChange(const MPoint& P, const MPoint& T, const MMatrix& Finv);

// Walks the iterator (leaving it reset), writes the result through handle and returns it;
// -1.0 when no vertex moves. A vertex the target mesh has no point for does not move.
double measureMaxDisplacement(MItGeometry& iter, const MFnMesh& target, const MMatrix& Finv, MDataHandle& handle);

#endif
