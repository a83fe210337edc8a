// The pass's plain-data pieces, on every vector path this CPU runs: member blends over vertex
// ranges, the measured sweep change, the bulge with weights by vertex id, the cone's cosine
// shortcut and the delta application.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include "shaping/BulgePass.h"
#include "shaping/DisplacementMeasure.h"
#include "shaping/FalloffTable.h"
#include "shaping/LaneKernels.h"
#include "shaping/LidPass.h"
#include "shaping/MemberBlend.h"
#include "shaping/OffsetCurve.h"
#include "shaping/VertexBlend.h"

#include "support/Matrices.h"
#include "support/VectorPaths.h"

using namespace testing_support;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Lid points on a shell, their ids, and targets that turn them about X by different angles.
struct Fixture {
    // The meshes hold three floats per vertex in id order. They are built once, in the
    // constructor, so changing points afterwards leaves them as they were.
    std::vector<MPoint> points;
    std::vector<int> ids;
    std::vector<float> turned, turnedBack;

    explicit Fixture(int count) {
        for (int i = 0; i < count; ++i) {
            // The first angle runs from -0.7 up to just under 0.7 and sets x; the second steps
            // through nine values from 0.2 to 0.6. With 50 points, point 25 has 0 and 0.55, which
            // puts it near (0, 0.52, 0.85).
            const double across = -0.7 + 1.4 * i / count, sweep = 0.2 + 0.05 * (i % 9);
            points.push_back(
                MPoint(std::sin(across), std::cos(across) * std::sin(sweep), std::cos(across) * std::cos(sweep)));
            // Points are exact in single precision, as the host stores mesh vertices.
            points.back() = MPoint(static_cast<float>(points.back().x), static_cast<float>(points.back().y),
                                   static_cast<float>(points.back().z));
            // Ids equal to the indices, which is the consecutive case; tests that need another
            // order make their own.
            ids.push_back(i);
        }
        // Both meshes are derived from points, so this has to follow the loop that fills them.
        turned = turn(0.4);
        turnedBack = turn(-0.3);
    }
    std::vector<float> turn(double angle) const {
        std::vector<float> out;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const MPoint& p = points[i];
            // Every third vertex stays, so the change test has work to skip.
            const double a = i % 3 == 0 ? 0.0 : angle;
            out.push_back(static_cast<float>(p.x));
            // Adds the angle to the sweep: point 1 has sweep 0.25 and lands at 0.65 for a turn of
            // 0.4. With angle 0 the sine is 0 and the cosine 1, so y and z come out exactly as
            // they were, and the vertex differs from its target by nothing at all.
            out.push_back(static_cast<float>(p.y * std::cos(a) + p.z * std::sin(a)));
            out.push_back(static_cast<float>(-p.y * std::sin(a) + p.z * std::cos(a)));
        }
        return out;
    }
};

// Holds a pointer into the vector, which must therefore outlive the result and not be resized. A
// count given explicitly makes the mesh look shorter than its data; the default of -1 takes the
// whole vector.
MeshPoints mesh(const std::vector<float>& xyz, int count = -1) {
    MeshPoints m;
    m.xyz = xyz.data();
    m.count = count < 0 ? static_cast<int>(xyz.size() / 3) : count;
    return m;
}

// Each on every path, a path this CPU cannot run skipped.
class MemberBlendPaths : public OnePath {};
class SweepChangePaths : public OnePath {};
class BulgePassPaths : public OnePath {};
class DeltaApplicationPaths : public OnePath {};
class DeformRangePaths : public OnePath {};
INSTANTIATE_TEST_SUITE_P(, MemberBlendPaths, everyPath(), pathParamName);
INSTANTIATE_TEST_SUITE_P(, SweepChangePaths, everyPath(), pathParamName);
INSTANTIATE_TEST_SUITE_P(, BulgePassPaths, everyPath(), pathParamName);
INSTANTIATE_TEST_SUITE_P(, DeltaApplicationPaths, everyPath(), pathParamName);
INSTANTIATE_TEST_SUITE_P(, DeformRangePaths, everyPath(), pathParamName);

std::string pathName(const LaneKernels* kernels) { return vectorPathName(kernels->path); }

// One member as the node gathers it.
struct Member {
    MeshPoints target, opposite;
    bool hasOpposite = false;
    MMatrix F, Finv;
    LidParameters lid = LidParameters();
    double A = 1.0, M = 0.5;

    MemberBlendInput input() const {
        MemberBlendInput m;
        m.target = target;
        // Without an opposite the field repeats the target, so it still points at readable data.
        // The flag, not the pointer, tells whether there is one.
        m.opposite = hasOpposite ? opposite : target;
        m.hasOpposite = hasOpposite;
        // The frame is derived when input() is called, so changes to the member made after that do
        // not reach the input.
        m.frame = blendFrame(F, Finv, lid, A, M, hasOpposite);
        return m;
    }
};

// The mesh description behind opposite is copied, so the pointer itself need only be valid during
// the call; the float data must live on for as long as the member or its inputs are used.
Member member(const MeshPoints& target, double blend, const MeshPoints* opposite = nullptr) {
    Member m;
    m.target = target;
    m.hasOpposite = opposite != nullptr;
    m.opposite = opposite ? *opposite : target;
    m.F = axisRotation(0, 0.2) * translation(0.0, 0.1, -0.2);
    // The two matrices are used as a pair, so Finv has to be computed again whenever F changes.
    m.Finv = m.F.inverse();
    OffsetKnots knots;
    // One set of knots, filled first, serves the three fits.
    initOffsetKnots(knots);
    fitOffsetCurve(knots, 0.02, 0.05, -0.01, m.lid.curveX);
    fitOffsetCurve(knots, 0.1, 0.0, 0.1, m.lid.curveY);
    fitOffsetCurve(knots, 0.0, 0.03, 0.0, m.lid.curveZ);
    m.lid.blend = blend;
    m.lid.twist = 0.1;
    return m;
}

// Stricter than ==: it separates -0.0 from 0.0 and one NaN payload from another, yet accepts a NaN
// with identical bits. It relies on the components lying next to each other from x on; the version
// for points takes in w too.
bool sameBits(const MVector& a, const MVector& b) { return std::memcmp(&a.x, &b.x, 3 * sizeof(double)) == 0; }
bool sameBits(const MPoint& a, const MPoint& b) { return std::memcmp(&a.x, &b.x, 4 * sizeof(double)) == 0; }

// A pass over points on the given kernels, in the ranges that splits cut, on deltas that start
// as garbage; the points and deltas it leaves.
struct PassRun {
    std::vector<MPoint> points;
    std::vector<MVector> deltas;
    // Sum of what deformRange returns over the ranges. The tests expect one for each vertex and
    // member that blends, so a vertex moved by two members counts twice.
    unsigned int moved = 0;
};

PassRun runPass(const LaneKernels& kernels, const std::vector<MPoint>& points, const std::vector<int>& ids,
                const std::vector<MemberBlendInput>& members, const std::vector<BulgeInput>& bulges, double envelope,
                const std::vector<unsigned int>& splits = {}, const std::vector<float>& paintedById = {}) {
    PassRun run;
    run.points = points;
    // A value no test expects to find, so a delta that the pass fails to clear shows up.
    run.deltas.assign(points.size(), MVector(7.0, 7.0, 7.0));
    LidPass pass;
    // The pass works in place on the vectors of run, which must not be resized until the last
    // range is done.
    pass.points = run.points.data();
    pass.deltas = run.deltas.data();
    pass.ids = ids.data();
    // Tells the pass whether the ids simply count upwards. It is worked out from the ids actually
    // given, so it stays true for tests that alter them.
    pass.idsConsecutive = consecutiveIds(ids.data(), static_cast<unsigned int>(ids.size()));
    pass.count = static_cast<unsigned int>(points.size());
    pass.members = members.data();
    pass.memberCount = static_cast<unsigned int>(members.size());
    pass.bulges = bulges.data();
    pass.bulgeCount = static_cast<unsigned int>(bulges.size());
    pass.envelope = envelope;
    // A null pointer stands for no painted map at all, which differs from a map that is too short
    // for some ids.
    pass.paintedById = paintedById.empty() ? nullptr : paintedById.data();
    pass.paintedCount = static_cast<int>(paintedById.size());
    pass.falloffTable = kBulgeFalloffTable;
    pass.falloffStep = kFalloffStep;
    pass.kernels = &kernels;
    // Shared by the ranges in turn, as a caller would reuse it, so nothing left by one range may
    // influence the next.
    const auto scratch = std::make_unique<PassScratch>();
    unsigned int begin = 0;
    // Each split ends one range and begins the next: {17} over 50 points gives [0, 17) and [17,
    // 50). A split at 0 or at the point count makes one of the ranges empty. Splits must be
    // ascending.
    for (unsigned int end : splits) {
        run.moved += deformRange(pass, *scratch, begin, end);
        begin = end;
    }
    run.moved += deformRange(pass, *scratch, begin, pass.count);
    return run;
}

TEST_P(MemberBlendPaths, SumEachVertexsMembersInOrderWhateverTheRangesAndThePath) {
    const Fixture f(50);
    const MeshPoints turned = mesh(f.turned), back = mesh(f.turnedBack);
    // The second member has an opposite goal and a negative blend, so both kinds of member meet in
    // one sum.
    const Member members[] = {member(turned, 0.7), member(back, -0.4, &turned), member(back, 0.3)};
    std::vector<MemberBlendInput> inputs;
    for (const Member& m : members) inputs.push_back(m.input());

    // Expected: the vertex blend of each member in order, added component by component, then
    // applied at envelope 1.
    std::vector<MPoint> expected = f.points;
    unsigned int expectedMoved = 0;
    for (std::size_t i = 0; i < f.points.size(); ++i) {
        // Added in member order, because floating-point addition depends on the order and the
        // results are compared bit by bit.
        MVector sum = MVector::zero;
        for (const Member& m : members) {
            const float* t = &m.target.xyz[3 * i];
            // For a member without an opposite this reads the target again, which is harmless
            // because the blend is then given a null pointer.
            const float* o = &m.opposite.xyz[3 * i];
            const MPoint T(t[0], t[1], t[2]), O(o[0], o[1], o[2]);
            MVector D;
            if (vertexBlend(f.points[i], T, m.hasOpposite ? &O : nullptr, m.F, m.Finv, m.lid, m.A, m.M, D)) {
                sum.x += D.x;
                sum.y += D.y;
                sum.z += D.z;
                // Counted per member and not per vertex, to match the total that the pass returns.
                ++expectedMoved;
            }
        }
        // A zero sum leaves the point untouched instead of adding 0.0, which could change -0.0 to
        // 0.0.
        if (!(sum == MVector::zero))
            expected[i] = MPoint(f.points[i].x + sum.x, f.points[i].y + sum.y, f.points[i].z + sum.z);
    }
    EXPECT_TRUE(sameBits(expected[0], f.points[0])) << "a vertex no target moves gets nothing";
    EXPECT_FALSE(sameBits(expected[1], f.points[1]));
    // The splits at 0 and 50 produce an empty first or last range; 1 and 49 leave a range of a
    // single vertex.
    for (unsigned int split : {0u, 1u, 17u, 49u, 50u}) {
        const PassRun run = runPass(*kernels, f.points, f.ids, inputs, {}, 1.0, {split});
        EXPECT_EQ(run.moved, expectedMoved);
        for (std::size_t i = 0; i < f.points.size(); ++i) {
            ASSERT_TRUE(sameBits(run.points[i], expected[i]))
                << pathName(kernels) << ", split " << split << ", vertex " << i;
            ASSERT_TRUE(sameBits(run.deltas[i], MVector::zero)) << "applied deltas are cleared";
        }
    }
}

TEST_P(MemberBlendPaths, AnIdBeyondAMeshIsTheVertexsOwnPosition) {
    const Fixture f(12);
    // The target has points for the first 6 vertices only; the opposite for none.
    const MeshPoints shortTarget = mesh(f.turned, 6), noPoints = mesh(f.turned, 0);
    std::vector<int> ids = f.ids;
    ids[2] = -5; // an id no mesh has
    // The opposite mesh has no points, so each vertex must serve as its own opposite goal, without
    // the empty mesh being read.
    const std::vector<MemberBlendInput> members = {member(shortTarget, 1.0, &noPoints).input()};
    const PassRun run = runPass(*kernels, f.points, ids, members, {}, 1.0);
    for (std::size_t i = 0; i < f.points.size(); ++i) {
        // Vertices 1, 4 and 5 remain. 0 and 3 are among those the turn leaves in place, 2 has the
        // id -5, and from 6 on the shortened target has nothing, so the goal is the vertex itself
        // and there is no change.
        const bool moves = i < 6 && i % 3 != 0 && i != 2;
        EXPECT_EQ(!sameBits(run.points[i], f.points[i]), moves) << pathName(kernels) << ", vertex " << i;
    }
}

TEST_P(SweepChangePaths, RangesCombineToTheSingleWalksMaximumOnEveryPath) {
    const Fixture f(700); // several batches
    const MMatrix Finv = (axisRotation(0, 0.3) * translation(0.2, 0.0, 0.1)).inverse();
    const MeshPoints target = mesh(f.turned);
    // The starting value means that no vertex moves, and it is also what a range without moving
    // vertices returns.
    double single = kNothingMoves;
    for (std::size_t i = 0; i < f.points.size(); ++i) {
        const MPoint T(f.turned[3 * i], f.turned[3 * i + 1], f.turned[3 * i + 2]);
        const double change = sweepChange(f.points[i], T, Finv);
        // A comparison with NaN is false, so a NaN change could not replace the maximum here.
        if (change > single) single = change;
    }
    ASSERT_GT(single, 0.0);
    const std::vector<float> same = f.turn(0.0);
    SCOPED_TRACE(pathName(kernels));
    const LaneKernels& k = *kernels;
    EXPECT_EQ(maxSweepChange(k, target, Finv, f.points.data(), f.ids.data(), 0, 700), single);
    for (unsigned int split : {0u, 13u, 257u, 699u}) {
        // Exact equality is fair, since taking a maximum does not round. With the split at 0 the
        // first range is empty and yields kNothingMoves, which must not disturb the other range's
        // result.
        const double combined =
            largerSweepChange(maxSweepChange(k, target, Finv, f.points.data(), f.ids.data(), 0, split),
                              maxSweepChange(k, target, Finv, f.points.data(), f.ids.data(), split, 700));
        EXPECT_EQ(combined, single) << split;
    }
    // Nothing moves: the target is the geometry, or it has no points for these vertices.
    EXPECT_EQ(maxSweepChange(k, mesh(same), Finv, f.points.data(), f.ids.data(), 0, 700), kNothingMoves);
    EXPECT_EQ(maxSweepChange(k, mesh(f.turned, 0), Finv, f.points.data(), f.ids.data(), 0, 700), kNothingMoves);
    // An empty range in the middle of the points, as a split on a range boundary can produce.
    EXPECT_EQ(maxSweepChange(k, target, Finv, f.points.data(), f.ids.data(), 5, 5), kNothingMoves);
}

TEST(SweepChange, ANaNNeverWins) {
    // The value held so far comes first and the candidate second. The comparison has to be one
    // that a NaN candidate fails, so the held value stays.
    EXPECT_EQ(largerSweepChange(kNothingMoves, kNaN), kNothingMoves);
    EXPECT_EQ(largerSweepChange(0.25, kNaN), 0.25);
    EXPECT_EQ(largerSweepChange(0.25, 0.5), 0.5);
    EXPECT_EQ(largerSweepChange(0.5, 0.5), 0.5);
    // A vertex at NaN differs by NaN on every axis: it does not move.
    const MPoint nanPoint(kNaN, kNaN, kNaN);
    // The change test must come out false for NaN differences; otherwise a damaged vertex would
    // bring a NaN into the maximum.
    EXPECT_EQ(sweepChange(nanPoint, MPoint(0.0, 1.0, 0.0), MMatrix()), kNothingMoves);
}

TEST(BulgeCone, TheCosineShortcutNeverChangesAResult) {
    // Directions at and around each cone's edge, where the shortcuts would go wrong if their
    // margins were too thin, and far outside it; the reference is the arc-cosine test alone.
    const MMatrix K = axisRotation(0, 0.4) * translation(0.5, -0.2, 0.1), Kinv = K.inverse();
    int insideCount = 0;
    for (double radius : {1e-9, 1e-4, 1e-3, 0.05, 0.7, 1.5707963, 1.57079633, 2.5, 3.1, 3.14159265, 4.0}) {
        BulgeCone plain;
        plain.radius = radius;
        // A cosine is never below -1, so this bound is never met and each direction goes through
        // the arc cosine.
        plain.outsideBelow = -2.0; // no shortcut
        const BulgeCone cone = bulgeCone(radius);
        // Offsets of 1e-12 to 1e-5 on both sides probe the edge itself, the large ones the inside
        // and the far outside. Some angles become negative or exceed a half turn; the formula
        // still gives a unit vector, just with a different cone angle. For a radius of 4 no
        // direction lies outside, as cone angles end at a half turn.
        for (double offset : {-1e-5, -1e-7, -1e-9, -1e-12, 0.0, 1e-12, 1e-9, 1e-7, 1e-5, 0.1, -0.1, 1.0, 2.0}) {
            const double alpha = radius + offset;
            for (double beta : {0.0, 1.0, 2.5}) {
                // Lengths whose squares are ordinary, tiny, below normalising and beyond a double.
                for (double length : {1.7, 1e-8, 1e-11, 1e160}) {
                    const MVector v(std::sin(alpha) * std::cos(beta), std::sin(alpha) * std::sin(beta),
                                    std::cos(alpha));
                    const MPoint p = MPoint(v * length) * K;
                    // Equal starting values, so the comparison also holds when both calls leave
                    // the vector alone, and it fails if just one of them writes.
                    MVector expected(9.0, 9.0, 9.0), actual(9.0, 9.0, 9.0);
                    const bool inside =
                        bulgeDisplacement(p, K, Kinv, 0.3, 1.0, plain, kBulgeFalloffTable, kFalloffStep, expected);
                    EXPECT_EQ(bulgeDisplacement(p, K, Kinv, 0.3, 1.0, cone, kBulgeFalloffTable, kFalloffStep, actual),
                              inside)
                        << radius << " " << offset;
                    EXPECT_TRUE(sameBits(actual, expected)) << radius << " " << offset;
                    // Guards against a run in which each case falls outside, where the two cones
                    // would agree without a falloff ever being computed.
                    insideCount += inside;
                }
            }
        }
    }
    EXPECT_GT(insideCount, 0);
}

// The weights are referred to and not copied, so a vector passed here must outlive the returned
// input. An empty one becomes a null pointer, meaning that no weights are given.
BulgeInput bulgeOf(const MMatrix& K, double strength, double radius, const std::vector<float>& weightsById = {}) {
    BulgeInput bulge;
    bulge.frame = bulgeFrame(K, K.inverse(), strength, bulgeCone(radius));
    bulge.weightsById = weightsById.empty() ? nullptr : weightsById.data();
    bulge.weightCount = static_cast<int>(weightsById.size());
    return bulge;
}

TEST_P(BulgePassPaths, WeightsByVertexIdAbsentOnesAndIdsBeyondThemReadAsOne) {
    const std::vector<MPoint> points(5, MPoint(0.0, 0.0, 1.0)); // on the cone's axis
    const std::vector<int> ids = {4, 0, 1, 2, 7};
    const std::vector<float> weightsById = {0.5f, 0.0001f, std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.25f};
    // The eye sits at z = -1, so the points lie 2 units along the cone's axis, where the falloff
    // is 1 and the push is strength times weight. The first vertex has id 4 and weight 0.25, so it
    // gets 2.0 * 0.25 = 0.5 and ends at z = 1.5. Id 7 is past the five weights and counts as 1.
    // The float 0.0001f widens to slightly less than 0.0001 and gives no push.
    const std::vector<BulgeInput> bulges = {bulgeOf(translation(0.0, 0.0, -1.0), 2.0, 0.5, weightsById)};
    const double expectedZ[] = {2.0 * 0.25, 2.0 * 0.5, 0.0 /* at the threshold */, 0.0 /* NaN */, 2.0 /* beyond */};
    const PassRun run = runPass(*kernels, points, ids, {}, bulges, 1.0);
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(run.deltas[j].z, expectedZ[j]) << pathName(kernels) << ", vertex " << j;
        EXPECT_EQ(run.deltas[j].x, 0.0);
        EXPECT_EQ(run.points[j].z, 1.0 + expectedZ[j]) << "the final application adds the bulge";
    }
}

TEST_P(DeltaApplicationPaths, OnlyExactZerosAreLeftAndANaNCountsAsNonZero) {
    SCOPED_TRACE(pathName(kernels));
    const auto block = std::make_unique<BlockLanes>();
    // Positive zeros, negative zeros, an ordinary delta, and one whose single nonzero component is
    // NaN, which has to count as something to apply.
    const MVector deltas[] = {MVector::zero, MVector(-0.0, 0.0, -0.0), MVector(0.5, 0.0, -1.0),
                              MVector(0.0, kNaN, 0.0)};
    for (int j = 0; j < 4; ++j) {
        block->px[j] = 1.0;
        block->py[j] = 2.0;
        block->pz[j] = 3.0;
        block->dx[j] = deltas[j].x;
        block->dy[j] = deltas[j].y;
        block->dz[j] = deltas[j].z;
    }
    // Lane 2 becomes 1 + 0.5 * 2 = 2 in x and 3 - 1 * 2 = 1 in z.
    kernels->applyScaled(*block, 4, 2.0, false);
    EXPECT_EQ(block->px[0], 1.0);
    EXPECT_EQ(block->pz[1], 3.0);
    EXPECT_EQ(block->px[2], 2.0);
    EXPECT_EQ(block->pz[2], 1.0);
    EXPECT_TRUE(std::isnan(block->py[3]));
    for (int j = 0; j < 4; ++j) {
        EXPECT_TRUE(block->dx[j] == 0.0 && block->dy[j] == 0.0 && block->dz[j] == 0.0) << "applied deltas are cleared";
    }
    // The loop above accepts -0.0 as zero; the sign shows that the lane was skipped and not
    // cleared.
    EXPECT_TRUE(std::signbit(block->dx[1])) << "a zero delta is left as it is";

    block->dx[0] = 0.25;
    // Negating flips the sign bit, so the stored NaN differs from the expected one. Lane 1 has a
    // zero delta, which means the NaN has to be rewritten even where nothing is added.
    block->py[1] = -kNaN;
    kernels->apply(*block, 2, false);
    EXPECT_EQ(block->px[0], 1.25);
    EXPECT_EQ(block->dx[0], 0.25) << "the final application keeps the deltas";
    const double quiet = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(std::memcmp(&block->py[1], &quiet, sizeof quiet), 0) << "a NaN leaves as the one quiet NaN";
}

TEST_P(DeformRangePaths, ClearsBlendsScalesBulgesAndAppliesPerVertexOnEveryPath) {
    const Fixture f(3000); // several blocks
    const MeshPoints turned = mesh(f.turned);
    const Member members[] = {member(turned, 0.6), member(mesh(f.turnedBack), 0.2)};
    const MMatrix K = translation(0.0, 0.0, -0.5);
    const std::vector<BulgeInput> bulges = {bulgeOf(K, 0.05, 0.6)};
    const BulgeCone cone = bulgeCone(0.6);
    const double envelope = 0.8;

    // Step by step, vertex by vertex, on the one-lane functions ...
    std::vector<MPoint> expected = f.points;
    std::vector<MVector> expectedDeltas(f.points.size(), MVector::zero);
    for (std::size_t i = 0; i < f.points.size(); ++i) {
        MVector& d = expectedDeltas[i];
        for (const Member& m : members) {
            // Neither member has an opposite goal, hence the null pointer in the blend below.
            const float* t = &m.target.xyz[3 * i];
            MVector D;
            if (vertexBlend(f.points[i], MPoint(t[0], t[1], t[2]), nullptr, m.F, m.Finv, m.lid, m.A, m.M, D)) {
                d.x += D.x;
                d.y += D.y;
                d.z += D.z;
            }
        }
        MPoint& p = expected[i];
        // The blended sum is scaled by the envelope, applied and cleared before the bulge. The
        // bulge therefore sees the moved point, and the blend is not added a second time at the
        // end.
        if (!(d == MVector::zero)) {
            p.x += d.x * envelope;
            p.y += d.y * envelope;
            p.z += d.z * envelope;
            d = MVector::zero;
        }
        MVector D;
        // The bulge's strength is not multiplied by the envelope here, and what is left in d
        // afterwards is the bulge alone.
        if (bulgeDisplacement(p, K, K.inverse(), 0.05, 1.0, cone, kBulgeFalloffTable, kFalloffStep, D)) {
            d.x += D.x;
            d.y += D.y;
            d.z += D.z;
        }
        if (!(d == MVector::zero)) {
            p.x += d.x;
            p.y += d.y;
            p.z += d.z;
        }
    }

    // ... and as the pass does it, in two uneven ranges, on every path.
    std::vector<MemberBlendInput> inputs;
    for (const Member& m : members) inputs.push_back(m.input());
    // The split at 1234 gives two ranges of different length, 1234 and 1766 vertices.
    const PassRun run = runPass(*kernels, f.points, f.ids, inputs, bulges, envelope, {1234});
    int bulged = 0;
    for (std::size_t i = 0; i < f.points.size(); ++i) {
        ASSERT_TRUE(sameBits(run.points[i], expected[i])) << pathName(kernels) << ", vertex " << i;
        ASSERT_TRUE(sameBits(run.deltas[i], expectedDeltas[i])) << pathName(kernels) << ", vertex " << i;
        bulged += !sameBits(run.deltas[i], MVector::zero);
    }
    // Without this, a cone that missed the points would leave the bulge untested while the
    // comparison still passed.
    EXPECT_GT(bulged, 0);
}

// Painted weights by vertex id, as a rig paints them: a run of zeros over whole blocks and part
// of the next, weights beyond [0, 1], both zeros, NaN, exact ones, and ids past the map (1).
std::vector<float> paintedMap(std::size_t count) {
    std::vector<float> w(count);
    for (std::size_t id = 0; id < count; ++id) {
        const float values[] = {0.25f, 1.0f, 0.0f, 1.5f, -0.5f, -0.0f, 0.75f, 1.0f, 0.5f, 2.0f, 0.1f};
        // As 7 and 11 share no factor, any 11 consecutive ids meet all the values. Id 1 takes
        // index 7 and weight 1, id 5 takes index 35 % 11 = 2 and weight 0, id 6 index 9 and weight
        // 2, and id 40 index 5 and weight -0.0. The test below relies on these.
        w[id] = values[(id * 7) % 11];
    }
    // Long runs of a single weight, so that whole stretches of vertices can be left out or treated
    // as unpainted. Ids 300 to 899 are zero, 1024 to 1279 are one.
    for (std::size_t id = 300; id < 900 && id < count; ++id) w[id] = 0.0f;
    for (std::size_t id = 1024; id < 1280 && id < count; ++id) w[id] = 1.0f;
    // Written after the runs, and needs a map of at least 18 weights.
    w[17] = std::numeric_limits<float>::quiet_NaN();
    return w;
}

TEST_P(DeformRangePaths, PaintedWeightsScaleAfterTheEnvelopeAndZeroLeavesAVertexAsItCame) {
    Fixture f(3000);
    // Inputs a weight of 0 must give back bit for bit, and one an ordinary weight quietens.
    double signalling;
    const unsigned long long bits = 0x7ff0000000000123ull;
    std::memcpy(&signalling, &bits, sizeof bits);
    // Vertex 400 lies in the run of zeros and 5 has a single zero between other weights, so both
    // must keep the signalling bits. Vertex 6 has weight 2 and goes through the pass. The targets
    // were built earlier and stay finite.
    f.points[400].y = signalling;
    f.points[5].x = signalling;
    f.points[6].x = signalling;
    // Its weight is -0.0, which must count as zero, so the unusual w has to survive as well.
    f.points[40].w = 3.0;
    const MeshPoints turned = mesh(f.turned);
    const Member members[] = {member(turned, 0.6), member(mesh(f.turnedBack), 0.2)};
    const MMatrix K = translation(0.0, 0.0, -0.5);
    const std::vector<BulgeInput> bulges = {bulgeOf(K, 0.05, 0.6)};
    const BulgeCone cone = bulgeCone(0.6);
    // A hundred ids short of the 3000 vertices, so those from 2900 on read as weight 1.
    const std::vector<float> painted = paintedMap(2900);
    std::vector<MemberBlendInput> inputs;
    for (const Member& m : members) inputs.push_back(m.input());

    // Run without a bulge too, since the two applications may then be done in a single step, which
    // must give the same bits.
    for (bool bulging : {false, true}) {
        const double envelope = 0.8;
        std::vector<MPoint> expected = f.points;
        std::vector<MVector> expectedDeltas(f.points.size(), MVector::zero);
        unsigned int expectedMoved = 0;
        for (std::size_t i = 0; i < f.points.size(); ++i) {
            const double w = i < painted.size() ? painted[i] : 1.0;
            // Also true for -0.0. A NaN weight passes on, so vertex 17 is blended and counted like
            // the others.
            if (w == 0.0) continue; // as it came, bits and all
            MVector d = MVector::zero;
            for (const Member& m : members) {
                const float* t = &m.target.xyz[3 * i];
                MVector D;
                if (vertexBlend(f.points[i], MPoint(t[0], t[1], t[2]), nullptr, m.F, m.Finv, m.lid, m.A, m.M, D)) {
                    d.x += D.x;
                    d.y += D.y;
                    d.z += D.z;
                    ++expectedMoved;
                }
            }
            MPoint& p = expected[i];
            if (!(d == MVector::zero)) {
                // The grouping matters: envelope first, then the weight. Multiplying the two
                // together beforehand could round differently and break the bit comparison.
                p.x += (d.x * envelope) * w;
                p.y += (d.y * envelope) * w;
                p.z += (d.z * envelope) * w;
                d = MVector::zero;
            }
            MVector D;
            if (bulging && bulgeDisplacement(p, K, K.inverse(), 0.05, 1.0, cone, kBulgeFalloffTable, kFalloffStep, D)) {
                // The bulge takes the painted weight but not the envelope, and the weighted value
                // is what stays in the deltas.
                d.x += D.x * w;
                d.y += D.y * w;
                d.z += D.z * w;
            }
            if (!(d == MVector::zero)) {
                p.x += d.x;
                p.y += d.y;
                p.z += d.z;
            }
            expectedDeltas[i] = d;
            // Vertices that took part leave with the one quiet NaN in place of whatever NaN the
            // arithmetic produced. Those of weight 0 never get here, so theirs keeps its bits.
            for (double* c : {&p.x, &p.y, &p.z}) {
                if (std::isnan(*c)) *c = std::numeric_limits<double>::quiet_NaN();
            }
        }
        // Id 301 lies just inside the run of zeros and 1234 inside the run of ones, so a range
        // starts and ends in the middle of each.
        for (unsigned int split : {1234u, 301u}) {
            const PassRun run = runPass(*kernels, f.points, f.ids, inputs, bulging ? bulges : std::vector<BulgeInput>(),
                                        envelope, {split}, painted);
            const std::string what =
                pathName(kernels) + (bulging ? ", bulging" : "") + ", split " + std::to_string(split);
            EXPECT_EQ(run.moved, expectedMoved) << what << ": a vertex of weight 0 is never blended";
            for (std::size_t i = 0; i < f.points.size(); ++i) {
                ASSERT_TRUE(sameBits(run.points[i], expected[i])) << what << ", vertex " << i;
                ASSERT_TRUE(sameBits(run.deltas[i], expectedDeltas[i])) << what << ", vertex " << i;
            }
        }
        EXPECT_FALSE(sameBits(expected[1], f.points[1])) << "weight 1 moves";
        EXPECT_TRUE(sameBits(expected[400], f.points[400])) << "weight 0 keeps even a signalling NaN";
        EXPECT_TRUE(sameBits(expected[5], f.points[5]));
        EXPECT_FALSE(sameBits(expected[6], f.points[6])) << "weight 2 quietens it as the pass always has";
    }
}

} // namespace
