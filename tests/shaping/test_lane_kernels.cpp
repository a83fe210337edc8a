// Every vector width against the one-lane kernels on the hard cases: non-finite points, signed
// zeros, points on the frame's axis and at its origin, sweeps across the half turn, latitudes
// beyond the influence angle, A = 0, M = 0 and M < 0, a frame that is not affine. A width must
// give the same bits in every lane, whatever else shares its vector; NaNs compare as NaNs
// (their payload is not part of what a kernel promises: the final application writes one NaN).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <maya/MMatrix.h>

#include "shaping/BulgePass.h"
#include "shaping/FalloffTable.h"
#include "shaping/LaneKernels.h"
#include "shaping/MemberBlend.h"
#include "shaping/OffsetCurve.h"

#include "support/Matrices.h"
#include "support/VectorPaths.h"

using namespace testing_support;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Comparing bits tells -0.0 from 0.0, which == would treat as equal; two NaNs match whatever their
// payloads.
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

// Compared with the one-lane kernels: the wide paths alone, or the one-lane path too.
class LaneKernelWidths : public OnePath {};
class LaneKernelPaths : public OnePath {};
// The one-lane path is left out of the first suite, where it would be compared with itself. The
// second suite keeps it, because those tests also check results against values worked out in the
// test.
INSTANTIATE_TEST_SUITE_P(, LaneKernelWidths, widePaths(), pathParamName);
INSTANTIATE_TEST_SUITE_P(, LaneKernelPaths, everyPath(), pathParamName);

struct Triple {
    double x, y, z;
};

// Base points and goals chosen to hit every branch and special value.
const Triple kPoints[] = {
    {0.1, 0.5, 0.8},       {0.0, 0.0, 0.0},    {0.5, 0.0, 0.0},   {-0.3, 0.0, 0.0},       {0.0, 1e-9, -1.0},
    {0.0, -1e-9, -1.0},    {-0.0, -0.0, -0.0}, {0.0, 0.0, 1.0},   {0.99, 0.1, 0.1},       {-0.99, 0.1, 0.1},
    {kNaN, 0.2, 0.3},      {0.2, kInf, 0.3},   {-kInf, 0.0, 0.0}, {1e300, 1e300, -1e300}, {0.0, 3.0, -1e-12},
    {1e-300, 0.0, 1e-300}, {0.3, -0.6, -0.7},  {0.0, 0.0, -0.0},  {2.0, -3.0, 4.0},       {0.6, 0.6, -0.1},
};
// Twenty lanes. The tables below repeat with periods 7 and 8, so they shift against each other
// along the block.
const unsigned int kCount = sizeof(kPoints) / sizeof(kPoints[0]);

// The knots are filled before the fit that takes them; three zeros give the flat curve used for
// the zero-curve cases.
OffsetCurve curve(double in, double mid, double out) {
    OffsetKnots knots;
    initOffsetKnots(knots);
    OffsetCurve c;
    fitOffsetCurve(knots, in, mid, out, c);
    return c;
}

// Three matrices, three values of A, three of M, both settings of opposite and two lids make 108
// frames. The lid varies fastest, so even numbers have the curved lid and odd ones the flat lid. A
// failure in frame 37 is therefore the tilted matrix (36 frames per matrix) with A = 1.2, M = 0.5,
// no opposite and flat curves.
std::vector<BlendFrame> blendFrames() {
    LidParameters lid = LidParameters();
    lid.blend = 0.6;
    lid.twist = 0.3;
    lid.curveX = curve(0.02, -0.05, 0.1);
    lid.curveY = curve(-0.8, 0.1, 0.4);
    lid.curveZ = curve(0.01, 0.03, -0.02);
    MMatrix projective = axisRotation(1, 0.3);
    // Points are row vectors, so the last column feeds the homogeneous coordinate. With this entry
    // and the 1.5 below, a point at x = 0.5 gets w = 0.5 * 0.2 + 1.5 = 1.6, and a kernel that took
    // w for 1 would differ.
    projective.matrix[0][3] = 0.2;
    projective.matrix[3][3] = 1.5;
    const MMatrix tilted = axisRotation(0, 0.6) * axisRotation(2, -0.4) * translation(1.5, -2.0, 0.25);
    LidParameters flat = lid;
    // Same blend and twist as the curved lid but no offsets, so that the frame's zero-curve flags
    // come into play.
    flat.curveX = flat.curveY = flat.curveZ = curve(0.0, 0.0, 0.0);
    std::vector<BlendFrame> frames;
    for (const MMatrix& F : {MMatrix(), tilted, projective}) {
        for (double A : {1.2, 0.0, kNaN}) {
            for (double M : {0.5, 0.0, -1.0}) {
                for (bool opposite : {false, true}) {
                    frames.push_back(blendFrame(F, F.inverse(), lid, A, M, opposite));
                    frames.push_back(blendFrame(F, F.inverse(), flat, A, M, opposite));
                }
            }
        }
    }
    return frames;
}

// Goals: each point's neighbour in the table, so that every pairing of specials meets.
void fillBlend(BlendBatch& b) {
    // The indices wrap round the table: point 19 takes point 0 as its target and point 4 as its
    // opposite. The batch is filled again before each run, so that a run never starts from what an
    // earlier one left in it.
    for (unsigned int i = 0; i < kCount; ++i) {
        const Triple& p = kPoints[i];
        const Triple& t = kPoints[(i + 1) % kCount];
        const Triple& o = kPoints[(i + 5) % kCount];
        b.px[i] = p.x, b.py[i] = p.y, b.pz[i] = p.z;
        b.tx[i] = t.x, b.ty[i] = t.y, b.tz[i] = t.z;
        b.ox[i] = o.x, b.oy[i] = o.y, b.oz[i] = o.z;
    }
}

TEST_P(LaneKernelWidths, EveryWidthBlendsLikeOneLane) {
    const auto reference = std::make_unique<BlendBatch>(), wide = std::make_unique<BlendBatch>();
    int frameNumber = 0;
    for (const BlendFrame& frame : blendFrames()) {
        fillBlend(*reference);
        // One reference run over the 20 lanes serves both counts below, so a lane's result may not
        // depend on how many lanes are asked for either.
        kLaneKernelsScalar.blend(frame, *reference, kCount);
        // The whole table at once, and a count that ends inside a vector.
        for (unsigned int count : {kCount, 13u}) {
            fillBlend(*wide);
            kernels->blend(frame, *wide, count);
            for (unsigned int i = 0; i < count; ++i) {
                const std::string what = std::string(vectorPathName(kernels->path)) + ", frame " +
                                         std::to_string(frameNumber) + ", lane " + std::to_string(i);
                EXPECT_TRUE(same(wide->dx[i], reference->dx[i]))
                    << what << ": " << wide->dx[i] << " " << reference->dx[i];
                EXPECT_TRUE(same(wide->dy[i], reference->dy[i])) << what;
                EXPECT_TRUE(same(wide->dz[i], reference->dz[i])) << what;
            }
        }
        // Counts in the order in which blendFrames builds its list, so the number in a failure
        // message leads back to the parameters.
        ++frameNumber;
    }
}

// Painted weights of either zero, beyond [0, 1], NaN and exactly 1; a period prime to the
// other tables', so that every weight meets every case.
const double kPainted[] = {1.0, 0.0, 0.5, -0.0, kNaN, 2.0, -0.5};

// Zeros fall on lanes 1, 3, 8, 10, 15 and 17, the second of each pair being -0.0; lane 0 has
// weight 1.
void fillPainted(BlockLanes& b) {
    for (unsigned int i = 0; i < kCount; ++i) {
        b.painted[i] = kPainted[i % 7];
    }
}

// True for -0.0 as well, and false for NaN, so a lane with a NaN weight still counts as taking
// part.
bool paintedOut(const BlockLanes& b, unsigned int lane) { return b.painted[lane] == 0.0; }

// Goals at, just past and far from the tolerance, and non-finite ones.
void fillGoals(BlockLanes& b, BlockGoals& g) {
    // The target is offset in x and z, the opposite in y alone, so the two goals can disagree. In
    // lane 5 the target is off by 1e-9 in x while the opposite is off by 0.00010001 in y, and the
    // answer there depends on whether the opposite is looked at. Lane 1 sits at the origin, where
    // adding 0.0001 is exact and the offset is exactly the tolerance.
    const double offsets[] = {0.0, 0.0001, 0.00010001, -0.0002, kNaN, 1e-9, kInf, -0.0};
    fillPainted(b);
    for (unsigned int i = 0; i < kCount; ++i) {
        b.px[i] = kPoints[i].x, b.py[i] = kPoints[i].y, b.pz[i] = kPoints[i].z;
        g.tx[i] = b.px[i] + offsets[i % 8];
        g.ty[i] = b.py[i];
        g.tz[i] = b.pz[i] + offsets[(i + 3) % 8] * 0.5;
        g.ox[i] = b.px[i];
        g.oy[i] = b.py[i] - offsets[(i + 5) % 8];
        g.oz[i] = b.pz[i];
    }
}

TEST_P(LaneKernelPaths, EveryWidthTestsChangesLikeOneLane) {
    const auto block = std::make_unique<BlockLanes>();
    const auto goals = std::make_unique<BlockGoals>();
    for (bool opposite : {false, true}) {
        for (bool painted : {false, true}) {
            for (unsigned int count : {kCount, 13u, 1u}) {
                fillGoals(*block, *goals);
                // Room for a whole block, since a kernel may report as many lanes as it is given.
                unsigned int expected[kLaneBlock], moved[kLaneBlock];
                const unsigned int expectedCount =
                    kLaneKernelsScalar.changes(*block, *goals, opposite, painted, count, expected);
                fillGoals(*block, *goals);
                // This has to stop the test on a mismatch: the comparison after it reads
                // expectedCount entries of moved, and those past the returned count would not have
                // been written.
                ASSERT_EQ(kernels->changes(*block, *goals, opposite, painted, count, moved), expectedCount)
                    << vectorPathName(kernels->path) << ", " << count << " lanes";
                EXPECT_TRUE(std::equal(moved, moved + expectedCount, expected));
                // A single lane cannot be both moving and staying, so the mixed outcome is
                // required of the longer counts only.
                if (count > 1) {
                    EXPECT_GT(expectedCount, 0u);
                    EXPECT_LT(expectedCount, count) << "some lanes stay";
                }
                // Painted, a lane of weight 0 never moves; the others move as unpainted.
                unsigned int unpainted[kLaneBlock];
                // A second, independent expectation: the unpainted answer with the zero-weight
                // lanes removed. It gives the one-lane path something to be tested against besides
                // itself, and it fixes the order of the reported lanes, as the vectors are
                // compared element by element.
                const unsigned int unpaintedCount =
                    kLaneKernelsScalar.changes(*block, *goals, opposite, false, count, unpainted);
                std::vector<unsigned int> kept;
                for (unsigned int k = 0; k < unpaintedCount; ++k) {
                    if (!painted || !paintedOut(*block, unpainted[k])) kept.push_back(unpainted[k]);
                }
                EXPECT_EQ(std::vector<unsigned int>(moved, moved + expectedCount), kept);
            }
        }
    }
}

// Read straight from single-precision meshes, the test moves the lanes that it moves on the
// goals widened beforehand; the meshes hold exactly the block's points, so that a read past them
// shows under the address sanitizer.
TEST_P(LaneKernelPaths, MeshChangesMoveWhatTheWidenedGoalsMove) {
    const auto block = std::make_unique<BlockLanes>();
    const auto written = std::make_unique<BlendBatch>();
    const auto goals = std::make_unique<BlockGoals>();
    for (int variant = 0; variant < 4; ++variant) {
        // The lowest bit of variant chooses the opposite goal and the next one the painted
        // weights: 0 is neither, 1 opposite, 2 painted, 3 both.
        const bool opposite = variant % 2 != 0, painted = variant >= 2;
        // Some lanes moving, and every lane (each target point pushed well away).
        for (double push : {0.0, 0.5}) {
            for (unsigned int count : {kCount, 13u, 5u, 1u}) {
                fillGoals(*block, *goals);
                for (unsigned int i = 0; i < count; ++i) {
                    // Half a unit in y is far beyond the tolerance, so the target alone makes a
                    // lane move, whatever its x and z offsets are.
                    goals->ty[i] += push;
                }
                // Three floats to a vertex, packed without padding, and sized by count rather than
                // by the table so that nothing readable follows the last vertex.
                std::vector<float> target(3 * count), oppositeMesh(3 * count);
                for (unsigned int i = 0; i < count; ++i) {
                    // Near the vertex in single precision, so that the tolerance still decides.
                    block->px[i] = static_cast<float>(block->px[i]);
                    block->pz[i] = static_cast<float>(block->pz[i]);
                    const double t[] = {goals->tx[i], goals->ty[i], goals->tz[i]};
                    const double o[] = {goals->ox[i], goals->oy[i], goals->oz[i]};
                    for (int c = 0; c < 3; ++c) {
                        target[3 * i + c] = static_cast<float>(t[c]);
                        oppositeMesh[3 * i + c] = static_cast<float>(o[c]);
                    }
                    // The goals are read back from the floats, because rounding to single
                    // precision shifts them slightly. The reference must judge those rounded
                    // values, otherwise a lane close to the tolerance could be decided differently
                    // for reasons that have nothing to do with the kernel.
                    goals->tx[i] = target[3 * i], goals->ty[i] = target[3 * i + 1], goals->tz[i] = target[3 * i + 2];
                    goals->ox[i] = oppositeMesh[3 * i], goals->oy[i] = oppositeMesh[3 * i + 1];
                    goals->oz[i] = oppositeMesh[3 * i + 2];
                }
                unsigned int expected[kLaneBlock], moved[kLaneBlock];
                const unsigned int expectedCount =
                    kLaneKernelsScalar.changes(*block, *goals, opposite, painted, count, expected);
                // The mesh variant has no flag for the opposite: a null mesh pointer says there is
                // none. Besides the moved lanes it fills a batch with the goals it has widened.
                ASSERT_EQ(kernels->meshChanges(*block, target.data(), opposite ? oppositeMesh.data() : nullptr, painted,
                                               count, moved, *written),
                          expectedCount)
                    << vectorPathName(kernels->path) << ", " << count << " lanes";
                EXPECT_TRUE(std::equal(moved, moved + expectedCount, expected));
                // The widened goals are compared only if every lane moved; otherwise the loop runs
                // zero times, and the test asks nothing of the batch's contents.
                for (unsigned int i = 0; i < (expectedCount == count ? count : 0u); ++i) {
                    EXPECT_TRUE(same(written->tx[i], goals->tx[i]) && same(written->ty[i], goals->ty[i]) &&
                                same(written->tz[i], goals->tz[i]))
                        << "widened goals, lane " << i;
                    if (opposite) {
                        EXPECT_TRUE(same(written->ox[i], goals->ox[i]) && same(written->oy[i], goals->oy[i]) &&
                                    same(written->oz[i], goals->oz[i]))
                            << "widened opposite goals, lane " << i;
                    }
                }
                // Asked of the full table without a push alone, since a shorter count need not
                // hold both moving and staying lanes.
                if (count == kCount && push == 0.0) {
                    EXPECT_GT(expectedCount, 0u);
                    EXPECT_LT(expectedCount, count) << "some lanes stay";
                }
                // Painted zeros hold some lanes back even when pushed, so painted runs are
                // excluded, except for a count of 1: lane 0 has weight 1 and must move.
                if (push != 0.0 && (!painted || count == 1)) {
                    EXPECT_EQ(expectedCount, count) << "every lane moves";
                }
            }
        }
    }
}

TEST(LaneKernels, ZeroCurvesLeftUnreadGiveWhatReadingThemGives) {
    const auto read = std::make_unique<BlendBatch>(), unread = std::make_unique<BlendBatch>();
    int skipped = 0;
    for (const BlendFrame& frame : blendFrames()) {
        BlendFrame reading = frame;
        // With the flags cleared the kernel has to evaluate the curves although they are zero.
        // Both runs must agree to the bit, which is what allows a flagged curve to be skipped.
        reading.curveXZero = reading.curveYZero = reading.curveZZero = false;
        // Adds one for each frame whose three flags are all set, so that the test cannot pass on
        // frames where nothing was skipped.
        skipped += frame.curveXZero && frame.curveYZero && frame.curveZZero;
        fillBlend(*read);
        fillBlend(*unread);
        kLaneKernelsScalar.blend(reading, *read, kCount);
        kLaneKernelsScalar.blend(frame, *unread, kCount);
        for (unsigned int i = 0; i < kCount; ++i) {
            EXPECT_TRUE(same(unread->dx[i], read->dx[i]) && same(unread->dy[i], read->dy[i]) &&
                        same(unread->dz[i], read->dz[i]))
                << "lane " << i;
        }
    }
    // Three matrices, the two numeric values of A, three of M and two settings of opposite give
    // 36, each with the flat lid. Frames with A = NaN must not set all three flags.
    EXPECT_EQ(skipped, 3 * 2 * 3 * 2) << "flat curves with A a number";
}

// The deltas start out filled, so the bulge kernel has to work on top of earlier values and leave
// them alone where it adds nothing. Every dz is -0.25 or infinity, so each lane also has a delta
// to apply. The weights include 0.0001 and a value just above it, NaN, a negative one and
// infinity.
void fillBlock(BlockLanes& b) {
    const double weights[] = {1.0, 0.0001, 0.00010001, kNaN, 0.5, -1.0, kInf, 0.0};
    for (unsigned int i = 0; i < kCount; ++i) {
        b.px[i] = kPoints[i].x, b.py[i] = kPoints[i].y, b.pz[i] = kPoints[i].z;
        b.dx[i] = i % 3 == 0 ? -0.0 : 0.1 * i;
        b.dy[i] = i == 7 ? kNaN : 0.0;
        b.dz[i] = i % 4 == 1 ? kInf : -0.25;
        b.w[i] = weights[i % 8];
    }
    fillPainted(b);
}

TEST_P(LaneKernelWidths, EveryWidthBulgesLikeOneLane) {
    const auto reference = std::make_unique<BlockLanes>(), wide = std::make_unique<BlockLanes>();
    const MMatrix K = axisRotation(0, 0.4) * translation(0.1, 0.2, -0.5);
    // From a tiny cone to one just short of a half turn, which takes in nearly every direction.
    // For the NaN radius no particular result is asked, just the same one from each width.
    for (double radius : {0.5, 2.0, 3.14159265, 0.0001, kNaN}) {
        for (int variant = 0; variant < 4; ++variant) {
            const bool weighted = variant % 2 != 0, painted = variant >= 2;
            const BulgeFrame frame = bulgeFrame(K, K.inverse(), 0.7, bulgeCone(radius));
            fillBlock(*reference);
            // Run once over the full table; the 13-lane run is compared with the first 13 lanes of
            // it.
            kLaneKernelsScalar.bulge(frame, *reference, weighted, painted, kCount, kBulgeFalloffTable, kFalloffStep);
            for (unsigned int count : {kCount, 13u}) {
                fillBlock(*wide);
                kernels->bulge(frame, *wide, weighted, painted, count, kBulgeFalloffTable, kFalloffStep);
                for (unsigned int i = 0; i < count; ++i) {
                    const std::string what = std::string(vectorPathName(kernels->path)) + ", radius " +
                                             std::to_string(radius) + ", lane " + std::to_string(i);
                    EXPECT_TRUE(same(wide->dx[i], reference->dx[i])) << what;
                    EXPECT_TRUE(same(wide->dy[i], reference->dy[i])) << what;
                    EXPECT_TRUE(same(wide->dz[i], reference->dz[i])) << what;
                }
            }
        }
    }
}

TEST_P(LaneKernelWidths, EveryWidthMeasuresLikeOneLane) {
    SweepBatch one, batch;
    // The second matrix is an inverse, since the kernel takes the transform into the frame.
    const MMatrix frames[] = {MMatrix(), (axisRotation(0, 0.3) * translation(0.2, 0.0, 0.1)).inverse()};
    for (const MMatrix& Finv : frames) {
        for (unsigned int count : {kCount, 13u, 1u}) {
            for (unsigned int i = 0; i < count; ++i) {
                const Triple& p = kPoints[i];
                const Triple& t = kPoints[(i + 3) % kCount];
                batch.px[i] = p.x, batch.py[i] = p.y, batch.pz[i] = p.z;
                batch.tx[i] = t.x, batch.ty[i] = t.y, batch.tz[i] = t.z;
            }
            // The reference works on a copy made before either kernel runs, so both start from the
            // same numbers.
            one = batch;
            // The last argument is the maximum so far. Starting at -1 and requiring a result above
            // 0 proves that a lane supplied it; with a count of 1 that is lane 0, which goes from
            // (0.1, 0.5, 0.8) to (-0.3, 0, 0).
            const double expected = kLaneKernelsScalar.sweep(Finv.matrix, one, count, -1.0);
            EXPECT_GT(expected, 0.0);
            EXPECT_TRUE(same(kernels->sweep(Finv.matrix, batch, count, -1.0), expected))
                << vectorPathName(kernels->path) << ", " << count << " lanes";
            // Started from 1e9, the kernel must hand that value back unchanged, which also means
            // that a NaN or infinite lane may not push it out.
            EXPECT_EQ(kernels->sweep(Finv.matrix, batch, count, 1e9), 1e9) << "a larger maximum stays";
        }
    }
}

// Points in and out of a block on every path: the coordinates bit for bit (a signalling NaN's
// payload and -0.0 too), each w and whatever lies past the count left as they were.
TEST_P(LaneKernelPaths, EveryWidthMovesPointsInAndOutOfABlockAsTheyAre) {
    const auto block = std::make_unique<BlockLanes>();
    double signalling;
    // Exponent bits all set, the top mantissa bit clear and a nonzero payload: a signalling NaN.
    // Arithmetic on it would set the quiet bit, so it shows whether a kernel merely moves the
    // values or computes with them.
    const unsigned long long bits = 0x7ff0000000000123ull;
    std::memcpy(&signalling, &bits, sizeof bits);
    for (unsigned int count : {kCount, 13u, 7u, 1u}) {
        // Points take four doubles and deltas three. Both arrays have one entry more than the
        // largest count, so there is something past the count to check even for the full table.
        std::vector<double> points(4 * (kCount + 1)), deltas(3 * (kCount + 1), 5.0);
        for (unsigned int i = 0; i <= kCount; ++i) {
            const Triple& p = kPoints[i % kCount];
            points[4 * i] = i == 2 ? signalling : p.x;
            points[4 * i + 1] = p.y;
            points[4 * i + 2] = p.z;
            // A different w for each point, so that one written back to the wrong place would
            // show.
            points[4 * i + 3] = 1.0 + i;
        }
        const std::vector<double> before = points;
        for (unsigned int i = 0; i < kLaneBlock; ++i) {
            // Leftovers that loadBlock has to clear, as the checks after it expect zero deltas.
            block->dx[i] = block->dy[i] = block->dz[i] = 9.0;
        }
        kernels->loadBlock(points.data(), count, *block);
        const std::string what = std::string(vectorPathName(kernels->path)) + ", " + std::to_string(count);
        for (unsigned int i = 0; i < count; ++i) {
            EXPECT_EQ(std::memcmp(&block->px[i], &points[4 * i], sizeof(double)), 0) << what;
            EXPECT_EQ(std::memcmp(&block->py[i], &points[4 * i + 1], sizeof(double)), 0) << what;
            EXPECT_EQ(std::memcmp(&block->pz[i], &points[4 * i + 2], sizeof(double)), 0) << what;
            EXPECT_TRUE(block->dx[i] == 0.0 && block->dy[i] == 0.0 && block->dz[i] == 0.0) << what;
            // Moved out: each point one place along, each delta a value of its own.
            block->px[i] = before[4 * ((i + 1) % count)];
            // Negative zero, to be compared by bits below: a store that added 0.0 on the way would
            // turn it into positive zero.
            block->dx[i] = -0.0;
            block->dy[i] = static_cast<double>(i);
            block->dz[i] = i == 3 ? signalling : -static_cast<double>(i);
        }
        kernels->storeBlock(*block, count, points.data(), deltas.data());
        for (unsigned int i = 0; i < count; ++i) {
            EXPECT_EQ(std::memcmp(&points[4 * i], &before[4 * ((i + 1) % count)], sizeof(double)), 0) << what;
            // Covers y, z and w in one comparison. Only px was changed in the block, so y and z
            // come back with their own values, and w must not have been written with anything
            // else.
            EXPECT_EQ(std::memcmp(&points[4 * i + 1], &before[4 * i + 1], sizeof(double) * 3), 0) << what;
            EXPECT_EQ(std::memcmp(&deltas[3 * i], &block->dx[i], sizeof(double)), 0) << what;
            EXPECT_EQ(deltas[3 * i + 1], static_cast<double>(i)) << what;
            EXPECT_EQ(std::memcmp(&deltas[3 * i + 2], &block->dz[i], sizeof(double)), 0) << what;
        }
        // The points past the count include a NaN for some counts, and == would reject it, so the
        // comparison goes through same.
        EXPECT_TRUE(std::equal(points.begin() + 4 * count, points.end(), before.begin() + 4 * count,
                               [](double a, double b) { return same(a, b); }))
            << what << ": past the count";
        EXPECT_TRUE(std::all_of(deltas.begin() + 3 * count, deltas.end(), [](double d) { return d == 5.0; }))
            << what << ": past the count";
    }
}

// Both applications in turn, and the two at once (for a pass without a bulge) on every path.
TEST_P(LaneKernelPaths, EveryWidthAppliesLikeOneLane) {
    const auto reference = std::make_unique<BlockLanes>(), wide = std::make_unique<BlockLanes>();
    for (double envelope : {0.7, -0.0, kNaN, kInf, -2.5}) {
        for (unsigned int count : {kCount, 13u}) {
            for (int variant = 0; variant < 4; ++variant) {
                const bool atOnce = variant % 2 != 0, painted = variant >= 2;
                fillBlock(*reference);
                fillBlock(*wide);
                // The reference takes the two steps separately in each variant, so the combined
                // kernel is held to the result of applying the scaled deltas first and the
                // remaining ones afterwards.
                kLaneKernelsScalar.applyScaled(*reference, count, envelope, painted);
                kLaneKernelsScalar.apply(*reference, count, painted);
                if (atOnce) {
                    // Written out as points and deltas, read back for the comparison.
                    std::vector<double> points(4 * count, 3.0), deltas(3 * count);
                    // This kernel writes to interleaved arrays instead of the block. The points
                    // start at 3.0, so a lane left unwritten, for instance one of painted weight
                    // 0, would read back as 3.0 instead of its own position.
                    kernels->applyScaledLast(*wide, count, envelope, painted, points.data(), deltas.data());
                    for (unsigned int i = 0; i < count; ++i) {
                        EXPECT_EQ(points[4 * i + 3], 3.0) << "w stays";
                        // Copied as bytes, so that the bit comparison further down sees exactly
                        // what the kernel wrote.
                        std::memcpy(&wide->px[i], &points[4 * i], sizeof(double));
                        std::memcpy(&wide->py[i], &points[4 * i + 1], sizeof(double));
                        std::memcpy(&wide->pz[i], &points[4 * i + 2], sizeof(double));
                        std::memcpy(&wide->dx[i], &deltas[3 * i], sizeof(double));
                        std::memcpy(&wide->dy[i], &deltas[3 * i + 1], sizeof(double));
                        std::memcpy(&wide->dz[i], &deltas[3 * i + 2], sizeof(double));
                    }
                } else {
                    kernels->applyScaled(*wide, count, envelope, painted);
                    kernels->apply(*wide, count, painted);
                }
                for (unsigned int i = 0; i < count; ++i) {
                    const std::string what =
                        std::string(vectorPathName(kernels->path)) + ", envelope " + std::to_string(envelope);
                    // The points bit for bit, NaNs included: the final application writes one NaN.
                    EXPECT_EQ(std::memcmp(&wide->px[i], &reference->px[i], sizeof(double)), 0) << what;
                    EXPECT_EQ(std::memcmp(&wide->py[i], &reference->py[i], sizeof(double)), 0) << what;
                    EXPECT_EQ(std::memcmp(&wide->pz[i], &reference->pz[i], sizeof(double)), 0) << what;
                    EXPECT_TRUE(same(wide->dx[i], reference->dx[i])) << what;
                    EXPECT_TRUE(same(wide->dy[i], reference->dy[i])) << what;
                    EXPECT_TRUE(same(wide->dz[i], reference->dz[i])) << what;
                }
            }
        }
    }
}

} // namespace
