#ifndef LIDMORPH_SHAPING_LANEKERNELS_H
#define LIDMORPH_SHAPING_LANEKERNELS_H

// The pass's arithmetic with vertices as lanes, one table of kernels per vector path. The
// inputs are plain numbers laid out per coordinate; a kernel pads the tail of what it is given
// up to its width with copies of the first lane, whose results nobody reads.

#include "shaping/VectorPath.h"

// Vertices worked on together, and the most that one call of a kernel takes.
const unsigned int kLaneBlock = 256;

// One member's constants for the vertex blend. Matrices as the platform stores them, [row][column].
struct BlendFrame {
    double F[4][4];    // target frame to object space
    double Finv[4][4]; // object space to the target frame
    double blend, twist;
    double curveX[9], curveY[9], curveZ[9]; // offset curves: polar angle, blend weight, radius
    double A;                               // offset influence angle, radians
    double M;                               // maximum displacement
    bool hasOpposite;
    // A curve of +0 coefficients alone reads +0 at every u but NaN, which comes only from a NaN
    // latitude (every result NaN then anyway) or a NaN A: with A a number it need not be read.
    bool curveXZero, curveYZero, curveZZero;
};

// Moving vertices of one member, compacted: base point P, target point T and opposite point O
// (each the vertex's own position where the mesh has none); the kernel writes the displacement D.
struct BlendBatch {
    double px[kLaneBlock], py[kLaneBlock], pz[kLaneBlock];
    double tx[kLaneBlock], ty[kLaneBlock], tz[kLaneBlock];
    double ox[kLaneBlock], oy[kLaneBlock], oz[kLaneBlock];
    double dx[kLaneBlock], dy[kLaneBlock], dz[kLaneBlock];
};

// One bulge element's constants.
struct BulgeFrame {
    double K[4][4], Kinv[4][4]; // bulge frame to object space, and back
    double strength;
    double radius;       // the cone's half-angle
    double outsideBelow; // a direction's z below this lies plainly outside the cone
    // Where outsideBelow is positive: its square, less a margin far beyond the rounding of a
    // normalisation; z^2 below this times |v|^2 (z not positive, too) lies below outsideBelow
    // once normalised, so no square root is needed to know it. 0: no such test.
    double outsideBelowSquared;
};

// A block of consecutive vertices: points, deltas, for a weighted bulge its weights and, for a
// painted block, the geometry's painted weights.
struct BlockLanes {
    double px[kLaneBlock], py[kLaneBlock], pz[kLaneBlock];
    double dx[kLaneBlock], dy[kLaneBlock], dz[kLaneBlock];
    double w[kLaneBlock];
    double painted[kLaneBlock];
};

// A block's goal points on one member's target and opposite meshes, the vertex's own position
// where a mesh has none for it.
struct BlockGoals {
    double tx[kLaneBlock], ty[kLaneBlock], tz[kLaneBlock];
    double ox[kLaneBlock], oy[kLaneBlock], oz[kLaneBlock];
};

// Moving vertices of one measured target: P and its target point T, compacted.
struct SweepBatch {
    double px[kLaneBlock], py[kLaneBlock], pz[kLaneBlock];
    double tx[kLaneBlock], ty[kLaneBlock], tz[kLaneBlock];
};

// Where a kernel takes `painted`, the block's painted weights scale what it adds, and a lane
// whose painted weight is 0 (either sign) is left exactly as it is: it never moves, takes no
// bulge and is written back with the bits it came with. Unpainted, every weight is 1.
struct LaneKernels {
    VectorPath path;
    unsigned int lanes;
    // Block lanes [0, count) from points of four doubles (x, y, z, w), their deltas cleared; and
    // back into the points (w untouched) and into deltas of three doubles.
    void (*loadBlock)(const double* points, unsigned int count, BlockLanes& block);
    void (*storeBlock)(const BlockLanes& block, unsigned int count, double* points, double* deltas);
    // The change test of block lanes [0, count) against their goals (the opposite ones too where
    // `opposite`): writes the lanes that move, in order, to moved; returns how many.
    unsigned int (*changes)(BlockLanes& block, BlockGoals& goals, bool opposite, bool painted, unsigned int count,
                            unsigned int* moved);
    // The same test with the goals read straight from meshes: target and, where not NULL,
    // opposite hold block lanes [0, count)'s points as single-precision xyz, 3 * count floats.
    // When every lane moves, their goals are left widened in the batch's T (and O) in lane
    // order: the batch itself.
    unsigned int (*meshChanges)(BlockLanes& block, const float* target, const float* opposite, bool painted,
                                unsigned int count, unsigned int* moved, BlendBatch& goals);
    // D for batch lanes [0, count).
    void (*blend)(const BlendFrame& frame, BlendBatch& batch, unsigned int count);
    // Adds the bulge of block lanes [0, count) to their deltas; unweighted, every weight is 1.
    // Painted, each displacement is scaled by the painted weight after the bulge's own.
    void (*bulge)(const BulgeFrame& frame, BlockLanes& block, bool weighted, bool painted, unsigned int count,
                  const double* table, double step);
    // The largest |sweep(T) - sweep(P)| in the frame over lanes [0, count), at least `maximum`;
    // a NaN change never wins.
    double (*sweep)(const double (*Finv)[4], SweepBatch& batch, unsigned int count, double maximum);
    // Each delta that is not exactly zero (a NaN counts as non-zero) is added to its point scaled
    // by the envelope, then (painted) by the painted weight, and cleared.
    void (*applyScaled)(BlockLanes& block, unsigned int count, double envelope, bool painted);
    // applyScaled followed at once by apply, for a pass without a bulge between them, and the
    // block stored into points and deltas as storeBlock stores it (the block itself is left
    // undefined).
    void (*applyScaledLast)(BlockLanes& block, unsigned int count, double envelope, bool painted, double* points,
                            double* deltas);
    // Each delta that is not exactly zero is added to its point; the deltas stay. A coordinate
    // that is NaN leaves as the one quiet NaN, so that the bits written never depend on the path
    // (painted: but for the lanes of weight 0, which leave as they came).
    void (*apply)(BlockLanes& block, unsigned int count, bool painted);
};

// The one NaN the final application writes (defined beside the dispatch, outside the kernels,
// whose files must share no code).
extern const double kLaneQuietNaN;

extern const LaneKernels kLaneKernelsScalar;
extern const LaneKernels kLaneKernelsSse2;
extern const LaneKernels kLaneKernelsAvx;
extern const LaneKernels kLaneKernelsAvx512;

// The kernels of a path, or NULL where this CPU cannot run it.
const LaneKernels* laneKernels(VectorPath path);

// The kernels the pass uses: the path chosen when the module loaded (useVectorPath), the
// widest the CPU runs until then.
const LaneKernels& activeLaneKernels();
void useVectorPath(VectorPath path);

#endif
