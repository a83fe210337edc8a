// The pass's plain-data pieces: member blends over vertex ranges, the measured sweep change,
// the bulge with weights by vertex id, the cone's cosine shortcut and the delta application.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include "shaping/BulgePass.h"
#include "shaping/DisplacementMeasure.h"
#include "shaping/FalloffTable.h"
#include "shaping/LidPass.h"
#include "shaping/MemberBlend.h"
#include "shaping/OffsetCurve.h"
#include "shaping/VertexBlend.h"

#include "support/Matrices.h"

using namespace testing_support;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Lid points on a shell, their ids, and targets that turn them about X by different angles.
struct Fixture {
    std::vector<MPoint> points;
    std::vector<int> ids;
    std::vector<float> turned, turnedBack;

    explicit Fixture(int count) {
        for (int i = 0; i < count; ++i) {
            const double across = -0.7 + 1.4 * i / count, sweep = 0.2 + 0.05 * (i % 9);
            points.push_back(
                MPoint(std::sin(across), std::cos(across) * std::sin(sweep), std::cos(across) * std::cos(sweep)));
            // Points are exact in single precision, as the host stores mesh vertices.
            points.back() = MPoint(static_cast<float>(points.back().x), static_cast<float>(points.back().y),
                                   static_cast<float>(points.back().z));
            ids.push_back(i);
        }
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
            out.push_back(static_cast<float>(p.y * std::cos(a) + p.z * std::sin(a)));
            out.push_back(static_cast<float>(-p.y * std::sin(a) + p.z * std::cos(a)));
        }
        return out;
    }
};

MeshPoints mesh(const std::vector<float>& xyz, int count = -1) {
    MeshPoints m;
    m.xyz = xyz.data();
    m.count = count < 0 ? static_cast<int>(xyz.size() / 3) : count;
    return m;
}

MemberBlendInput member(const MeshPoints& target, double blend, const MeshPoints* opposite = nullptr) {
    MemberBlendInput m;
    m.target = target;
    m.hasOpposite = opposite != nullptr;
    m.opposite = opposite ? *opposite : target;
    m.F = axisRotation(0, 0.2) * translation(0.0, 0.1, -0.2);
    m.Finv = m.F.inverse();
    m.lid = LidParameters();
    OffsetKnots knots;
    initOffsetKnots(knots);
    fitOffsetCurve(knots, 0.02, 0.05, -0.01, m.lid.curveX);
    fitOffsetCurve(knots, 0.1, 0.0, 0.1, m.lid.curveY);
    fitOffsetCurve(knots, 0.0, 0.03, 0.0, m.lid.curveZ);
    m.lid.blend = blend;
    m.lid.twist = 0.1;
    m.offsetInfluenceAngle = 1.0;
    m.maxDisplacement = 0.5;
    return m;
}

bool sameBits(const MVector& a, const MVector& b) { return std::memcmp(&a.x, &b.x, 3 * sizeof(double)) == 0; }

TEST(MemberBlends, SumEachVertexsMembersInOrderWhateverTheRanges) {
    const Fixture f(50);
    const MeshPoints turned = mesh(f.turned), back = mesh(f.turnedBack);
    const MemberBlendInput members[] = {member(turned, 0.7), member(back, -0.4, &turned), member(back, 0.3)};

    // Expected: the vertex blend of each member in order, added component by component.
    std::vector<MVector> expected(f.points.size(), MVector::zero);
    for (std::size_t i = 0; i < f.points.size(); ++i) {
        for (const MemberBlendInput& m : members) {
            const float* t = &m.target.xyz[3 * i];
            const float* o = &m.opposite.xyz[3 * i];
            const MPoint T(t[0], t[1], t[2]), O(o[0], o[1], o[2]);
            MVector D;
            if (vertexBlend(f.points[i], T, m.hasOpposite ? &O : nullptr, m.F, m.Finv, m.lid, m.offsetInfluenceAngle,
                            m.maxDisplacement, D)) {
                expected[i].x += D.x;
                expected[i].y += D.y;
                expected[i].z += D.z;
            }
        }
    }
    for (unsigned int split : {0u, 1u, 17u, 49u, 50u}) {
        std::vector<MVector> deltas(f.points.size(), MVector::zero);
        blendMembers(members, 3, f.points.data(), f.ids.data(), 0, split, deltas.data());
        blendMembers(members, 3, f.points.data(), f.ids.data(), split, 50, deltas.data());
        for (std::size_t i = 0; i < deltas.size(); ++i) {
            ASSERT_TRUE(sameBits(deltas[i], expected[i])) << "split " << split << " vertex " << i;
        }
    }
    EXPECT_TRUE(sameBits(expected[0], MVector::zero)) << "a vertex no target moves gets nothing";
    EXPECT_FALSE(sameBits(expected[1], MVector::zero));
}

TEST(MemberBlends, AnIdBeyondAMeshIsTheVertexsOwnPosition) {
    const Fixture f(12);
    // The target has points for the first 6 vertices only; the opposite for none.
    const MeshPoints shortTarget = mesh(f.turned, 6), noPoints = mesh(f.turned, 0);
    std::vector<int> ids = f.ids;
    ids[2] = -5; // an id no mesh has
    const MemberBlendInput members[] = {member(shortTarget, 1.0, &noPoints)};
    std::vector<MVector> deltas(f.points.size(), MVector::zero);
    blendMembers(members, 1, f.points.data(), ids.data(), 0, 12, deltas.data());
    for (std::size_t i = 0; i < deltas.size(); ++i) {
        const bool moves = i < 6 && i % 3 != 0 && i != 2;
        EXPECT_EQ(!sameBits(deltas[i], MVector::zero), moves) << "vertex " << i;
    }
}

TEST(SweepChange, RangesCombineToTheSingleWalksMaximum) {
    const Fixture f(40);
    const MMatrix Finv = (axisRotation(0, 0.3) * translation(0.2, 0.0, 0.1)).inverse();
    const MeshPoints target = mesh(f.turned);
    double single = kNothingMoves;
    for (std::size_t i = 0; i < f.points.size(); ++i) {
        const MPoint T(f.turned[3 * i], f.turned[3 * i + 1], f.turned[3 * i + 2]);
        const double change = sweepChange(f.points[i], T, Finv);
        if (change > single) single = change;
    }
    ASSERT_GT(single, 0.0);
    EXPECT_EQ(maxSweepChange(target, Finv, f.points.data(), f.ids.data(), 0, 40), single);
    for (unsigned int split : {0u, 13u, 39u}) {
        const double combined =
            largerSweepChange(maxSweepChange(target, Finv, f.points.data(), f.ids.data(), 0, split),
                              maxSweepChange(target, Finv, f.points.data(), f.ids.data(), split, 40));
        EXPECT_EQ(combined, single) << split;
    }
    // Nothing moves: the target is the geometry, or it has no points for these vertices.
    const std::vector<float> same = f.turn(0.0);
    EXPECT_EQ(maxSweepChange(mesh(same), Finv, f.points.data(), f.ids.data(), 0, 40), kNothingMoves);
    EXPECT_EQ(maxSweepChange(mesh(f.turned, 0), Finv, f.points.data(), f.ids.data(), 0, 40), kNothingMoves);
    EXPECT_EQ(maxSweepChange(target, Finv, f.points.data(), f.ids.data(), 5, 5), kNothingMoves);
}

TEST(SweepChange, ANaNNeverWins) {
    EXPECT_EQ(largerSweepChange(kNothingMoves, kNaN), kNothingMoves);
    EXPECT_EQ(largerSweepChange(0.25, kNaN), 0.25);
    EXPECT_EQ(largerSweepChange(0.25, 0.5), 0.5);
    EXPECT_EQ(largerSweepChange(0.5, 0.5), 0.5);
    // A vertex at NaN differs by NaN on every axis: it does not move.
    const MPoint nanPoint(kNaN, kNaN, kNaN);
    EXPECT_EQ(sweepChange(nanPoint, MPoint(0.0, 1.0, 0.0), MMatrix()), kNothingMoves);
}

TEST(BulgeCone, TheCosineShortcutNeverChangesAResult) {
    // Directions at and around each cone's edge, where the shortcut would go wrong if its
    // margin were too thin; the reference is the arc-cosine test alone.
    const MMatrix K = axisRotation(0, 0.4) * translation(0.5, -0.2, 0.1), Kinv = K.inverse();
    int insideCount = 0;
    for (double radius : {1e-9, 1e-4, 1e-3, 0.05, 0.7, 1.5707963, 1.57079633, 2.5, 3.1, 3.14159265, 4.0}) {
        BulgeCone plain;
        plain.radius = radius;
        plain.outsideBelow = -2.0; // no shortcut
        const BulgeCone cone = bulgeCone(radius);
        for (double offset : {-1e-5, -1e-7, -1e-9, -1e-12, 0.0, 1e-12, 1e-9, 1e-7, 1e-5, 0.1, -0.1}) {
            const double alpha = radius + offset;
            for (double beta : {0.0, 1.0, 2.5}) {
                const MVector v(std::sin(alpha) * std::cos(beta), std::sin(alpha) * std::sin(beta), std::cos(alpha));
                const MPoint p = MPoint(v * 1.7) * K;
                MVector expected(9.0, 9.0, 9.0), actual(9.0, 9.0, 9.0);
                const bool inside =
                    bulgeDisplacement(p, K, Kinv, 0.3, 1.0, plain, kBulgeFalloffTable, kFalloffStep, expected);
                EXPECT_EQ(bulgeDisplacement(p, K, Kinv, 0.3, 1.0, cone, kBulgeFalloffTable, kFalloffStep, actual),
                          inside)
                    << radius << " " << offset;
                EXPECT_TRUE(sameBits(actual, expected)) << radius << " " << offset;
                insideCount += inside;
            }
        }
    }
    EXPECT_GT(insideCount, 0);
}

TEST(BulgePass, WeightsByVertexIdAbsentOnesAndIdsBeyondThemReadAsOne) {
    const MMatrix K = translation(0.0, 0.0, -1.0), Kinv = K.inverse();
    const std::vector<MPoint> points(5, MPoint(0.0, 0.0, 1.0)); // on the cone's axis
    const std::vector<int> ids = {4, 0, 1, 2, 7};
    const std::vector<float> weightsById = {0.5f, 0.0001f, std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.25f};
    BulgeInput bulge;
    bulge.K = K;
    bulge.Kinv = Kinv;
    bulge.strength = 2.0;
    bulge.cone = bulgeCone(0.5);
    bulge.weightsById = weightsById.data();
    bulge.weightCount = 5;
    std::vector<MVector> deltas(5, MVector::zero);
    applyBulge(bulge, points.data(), ids.data(), 0, 5, deltas.data(), kBulgeFalloffTable, kFalloffStep);
    const double expectedZ[] = {2.0 * 0.25, 2.0 * 0.5, 0.0 /* at the threshold */, 0.0 /* NaN */, 2.0 /* beyond */};
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(deltas[j].z, expectedZ[j]) << "vertex " << j;
        EXPECT_EQ(deltas[j].x, 0.0);
    }
}

TEST(DeltaApplication, OnlyExactZerosAreLeftAndANaNCountsAsNonZero) {
    std::vector<MPoint> points(4, MPoint(1.0, 2.0, 3.0));
    std::vector<MVector> deltas = {MVector::zero, MVector(-0.0, 0.0, -0.0), MVector(0.5, 0.0, -1.0),
                                   MVector(0.0, kNaN, 0.0)};
    applyScaledDeltas(points.data(), deltas.data(), 0, 4, 2.0);
    EXPECT_EQ(points[0].x, 1.0);
    EXPECT_EQ(points[1].z, 3.0);
    EXPECT_EQ(points[2].x, 2.0);
    EXPECT_EQ(points[2].z, 1.0);
    EXPECT_TRUE(std::isnan(points[3].y));
    for (const MVector& d : deltas) EXPECT_TRUE(d.x == 0.0 && d.y == 0.0 && d.z == 0.0) << "applied deltas are cleared";

    deltas = {MVector(0.25, 0.0, 0.0), MVector::zero, MVector::zero, MVector::zero};
    applyDeltas(points.data(), deltas.data(), 0, 1);
    EXPECT_EQ(points[0].x, 1.25);
    EXPECT_EQ(deltas[0].x, 0.25) << "the final application keeps the deltas";
}

TEST(DeformRange, ClearsBlendsScalesBulgesAndAppliesPerVertex) {
    const Fixture f(3000); // several blocks
    const MeshPoints turned = mesh(f.turned);
    const MemberBlendInput members[] = {member(turned, 0.6), member(mesh(f.turnedBack), 0.2)};
    BulgeInput bulge;
    bulge.K = translation(0.0, 0.0, -0.5);
    bulge.Kinv = bulge.K.inverse();
    bulge.strength = 0.05;
    bulge.cone = bulgeCone(0.6);
    bulge.weightsById = nullptr;
    bulge.weightCount = 0;

    // Step by step over the whole range ...
    std::vector<MPoint> expected = f.points;
    std::vector<MVector> expectedDeltas(f.points.size(), MVector::zero);
    blendMembers(members, 2, f.points.data(), f.ids.data(), 0, 3000, expectedDeltas.data());
    applyScaledDeltas(expected.data(), expectedDeltas.data(), 0, 3000, 0.8);
    applyBulge(bulge, expected.data(), f.ids.data(), 0, 3000, expectedDeltas.data(), kBulgeFalloffTable, kFalloffStep);
    applyDeltas(expected.data(), expectedDeltas.data(), 0, 3000);

    // ... and as the pass does it, in two uneven ranges, on deltas that start as garbage.
    std::vector<MPoint> points = f.points;
    std::vector<MVector> deltas(f.points.size(), MVector(7.0, 7.0, 7.0));
    LidPass pass;
    pass.points = points.data();
    pass.deltas = deltas.data();
    pass.ids = f.ids.data();
    pass.count = 3000;
    pass.members = members;
    pass.memberCount = 2;
    pass.bulges = &bulge;
    pass.bulgeCount = 1;
    pass.envelope = 0.8;
    pass.falloffTable = kBulgeFalloffTable;
    pass.falloffStep = kFalloffStep;
    deformRange(pass, 0, 1234);
    deformRange(pass, 1234, 3000);
    int bulged = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        ASSERT_EQ(std::memcmp(&points[i].x, &expected[i].x, 4 * sizeof(double)), 0) << "vertex " << i;
        ASSERT_TRUE(sameBits(deltas[i], expectedDeltas[i])) << "vertex " << i;
        bulged += !sameBits(deltas[i], MVector::zero);
    }
    EXPECT_GT(bulged, 0);
}

} // namespace
