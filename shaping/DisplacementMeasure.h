#ifndef LIDMORPH_SHAPING_DISPLACEMENTMEASURE_H
#define LIDMORPH_SHAPING_DISPLACEMENTMEASURE_H

// The largest sweep-angle change between the geometry and one target, over the vertices the
// target moves: the divisor that scales the offset curves' effect.

#include <maya/MMatrix.h>
#include <maya/MPoint.h>

#include "shaping/LaneKernels.h"
#include "shaping/MeshPoints.h"

// The measured value when no vertex moves.
const double kNothingMoves = -1.0;

// |sweep(T) - sweep(P)| in the target frame, not wrapped; kNothingMoves when T is within the
// change tolerance of P on every axis. One lane of the pass's kernel (the points' w taken as 1).
double sweepChange(const MPoint& P, const MPoint& T, const MMatrix& Finv);

// The largest sweepChange over vertices [begin, end) (points and ids by iteration order), or
// kNothingMoves, on the given kernels. A vertex the target has no point for does not move. A NaN
// change never wins.
double maxSweepChange(const LaneKernels& kernels, const MeshPoints& target, const MMatrix& Finv, const MPoint* points,
                      const int* ids, unsigned int begin, unsigned int end);

// Combines the maxima of consecutive ranges exactly as one walk over them would.
inline double largerSweepChange(double maximum, double change) { return change > maximum ? change : maximum; }

#endif
