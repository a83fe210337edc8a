#ifndef LIDMORPH_NODE_LIDMORPH_H
#define LIDMORPH_NODE_LIDMORPH_H

// The lidMorph deformer: moves eyelid vertices toward target meshes along arcs about each
// target's X axis, with blink, eye follow, twist, offset profiles and a bulge over the eye.

#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnMesh.h>
#include <maya/MItGeometry.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MPointArray.h>
#include <maya/MPxDeformerNode.h>
#include <maya/MStatus.h>
#include <maya/MTypeId.h>
#include <maya/MVectorArray.h>
#if MAYA_API_VERSION >= 201600
#include <maya/MDGContext.h>
#include <maya/MEvaluationNode.h>
#endif

#include <cstddef>
#include <vector>

#include "node/DeformScratch.h"
#include "node/PaintedWeights.h"
#include "node/WorkLock.h"
#include "shaping/BulgePass.h"
#include "shaping/LaneKernels.h"
#include "shaping/LidPass.h"
#include "shaping/MeshPoints.h"
#include "shaping/MemberBlend.h"
#include "shaping/OffsetCurve.h"

#if __cplusplus >= 201103L
#define LIDMORPH_OVERRIDE override
#else
#define LIDMORPH_OVERRIDE
#endif

class lidMorph : public MPxDeformerNode {
public:
    lidMorph();
    virtual ~lidMorph() LIDMORPH_OVERRIDE;

    static void* creator();
    static MStatus initialize();
    // Chooses the vector path every node of the module runs on, once, as the module loads: the
    // widest the CPU runs, or the one LIDMORPH_SIMD names; a request that cannot be honoured is
    // said in one warning.
    static void selectVectorPath();

    virtual MStatus deform(MDataBlock& block, MItGeometry& iter, const MMatrix& mat,
                           unsigned int multiIndex) LIDMORPH_OVERRIDE;

    // What the node keeps between passes is read again once the input it came from changed:
    // the host says so through setDependentsDirty in its dependency graph's own evaluation,
    // and through preEvaluation under the evaluation manager, where dirty propagation is off.
    virtual MStatus setDependentsDirty(const MPlug& plug, MPlugArray& plugArray) LIDMORPH_OVERRIDE;
#if MAYA_API_VERSION >= 201600
    virtual MStatus preEvaluation(const MDGContext& context, const MEvaluationNode& evaluationNode) LIDMORPH_OVERRIDE;
#endif

    double followEasing(double ratio, double open, double close, bool side, double weight) const;
    // Rewrites the node's knot values.
    void fitOffsetCurve(double in, double mid, double out, OffsetCurve& curve);
    double measureMaxDisplacement(MItGeometry& iter, const MFnMesh& target, const MMatrix& inverseFrame,
                                  MDataHandle& handle) const;

    // The working state, for inspection.
    const MPointArray& pointBuffer() const { return m_work.points; }
    const MVectorArray& deltaBuffer() const { return m_work.deltas; }
    double falloffStep() const { return m_falloffStep; }
    const double* falloffTable() const { return m_falloffTable; }
    const OffsetKnots& offsetKnots() const { return m_knots; }

    static MTypeId id;

    static MObject inputTarget;
    static MObject inputMesh;
    static MObject inputOppositeMesh;
    static MObject inputMatrix;
    static MObject eyeMatrix;
    static MObject eyeParentMatrix;
    static MObject targetWeights;

    static MObject blend;
    static MObject twist;
    static MObject offsetIn;
    static MObject offsetMid;
    static MObject offsetOut;
    static MObject blink;
    static MObject blinkBias;
    static MObject follow;
    static MObject followMaxAngle;
    static MObject followOpen;
    static MObject followClose;
    static MObject offsetInfluenceAngle;
    static MObject maxDisplacement;
    static MObject bulgeDisplacement;
    static MObject bulgeRadius;

    static MObject computeDisplacements;

    static MObject offsetInX;
    static MObject offsetInY;
    static MObject offsetInZ;
    static MObject offsetMidX;
    static MObject offsetMidY;
    static MObject offsetMidZ;
    static MObject offsetOutX;
    static MObject offsetOutY;
    static MObject offsetOutZ;

private:
    // The GPU override gathers the pass's inputs through the node's own reading.
    friend class lidMorphGPU;

    // The pass in the given working storage, with the given knots.
    MStatus deformIn(DeformScratch& work, OffsetKnots& knots, MDataBlock& block, MItGeometry& iter, const MMatrix& mat,
                     unsigned int multiIndex);
    // Each inputTarget element's member inputs, measuring maxDisplacement where asked; returns
    // the mode the pass leaves (kModeRequested once a measurement was requested).
    short gatherMembers(DeformScratch& work, OffsetKnots& knots, MDataBlock& block, MArrayDataHandle& targets,
                        unsigned int elementCount, const MMatrix& inverseWorld, short mode, const LaneKernels& kernels);
    // idBound: the largest visited vertex id + 1; weights beyond it are never read.
    void gatherBulges(DeformScratch& work, MDataBlock& block, unsigned int elementCount, MArrayDataHandle& strengths,
                      MArrayDataHandle& radii, double envelope, const MMatrix& inverseWorld, int idBound);
    // Runs the pass on the thread pool, planned on what moved in the geometry's last pass.
    void runPass(DeformScratch& work, const LidPass& pass, unsigned int multiIndex);

    double m_falloffStep;
    const double* m_falloffTable;
    OffsetKnots m_knots;

    DeformScratch m_work;
    WorkLock m_workLock;
    // Shared by every pass, whichever storage it works in.
    PaintedWeights m_paintedWeights;
};

#endif
