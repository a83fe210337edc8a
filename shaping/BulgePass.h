#ifndef LIDMORPH_SHAPING_BULGEPASS_H
#define LIDMORPH_SHAPING_BULGEPASS_H

// The bulge over the eye: every odd inputTarget element pushes the blended points outward
// inside its cone, adding to the delta buffer.

#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MItGeometry.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MPointArray.h>
#include <maya/MVectorArray.h>

// The node's attributes the pass reads inside each inputTarget element.
struct BulgeAttributes {
    MObject inputTarget;
    MObject targetWeights;
    MObject eyeMatrix;
    MObject eyeParentMatrix;
};

// elementCount: the inputTarget elements counted at the start of the pass. strengths and
// radii: the bulgeDisplacement and bulgeRadius array handles. points are only read.
void applyBulge(MDataBlock& block, const BulgeAttributes& attributes, unsigned int elementCount,
                MArrayDataHandle& strengths, MArrayDataHandle& radii, double envelope, const MMatrix& inverseWorld,
                MItGeometry& iter, const MPointArray& points, MVectorArray& deltas, const double* table, double step);

#endif
