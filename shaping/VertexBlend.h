#ifndef LIDMORPH_SHAPING_VERTEXBLEND_H
#define LIDMORPH_SHAPING_VERTEXBLEND_H

// One vertex's move toward its target, along arcs about the X axis of the target frame.

#include <cstddef>

#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include "shaping/PairResolution.h"

// P: the buffered vertex, T: its target point, O: its opposite point (NULL without an opposite
// mesh), all in object space. F maps the target frame into object space, Finv back. A: the
// offset influence angle in radians; M: the target's maximum sweep displacement.
// Returns false, leaving D alone, when neither T nor O differs from P by more than 0.0001 on
// some axis; otherwise writes the object-space displacement to D, as the pass's one-lane kernel
// computes it (the points' w taken as 1).
bool vertexBlend(const MPoint& P, const MPoint& T, const MPoint* O, const MMatrix& F, const MMatrix& Finv,
                 const LidParameters& lid, double A, double M, MVector& D);

#endif
