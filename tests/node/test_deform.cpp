// Whole deform passes through the loaded module, on small lid fixtures whose result is known
// without the node's own arithmetic.
#include <gtest/gtest.h>

#include <cmath>

#include "node/LidMorph.h"
#include "support/Module.h"

using namespace testing_support;

namespace {

constexpr double kFloatTolerance = 2e-6;

void expectPoints(const std::vector<std::array<float, 3>>& actual, const Points& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t v = 0; v < expected.size(); ++v) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(actual[v][c], expected[v][c], kFloatTolerance) << what << ": vertex " << v << " axis " << c;
        }
    }
}

// A pass that returned early or processed nothing measured nothing and left "Run" pending.
void expectNothingMeasured(driver::Node& node) {
    EXPECT_TRUE(driver::elementIndices(node, "maxDisplacement").empty());
    EXPECT_EQ(driver::getNumber(node, "computeDisplacements"), 0.0);
    EXPECT_TRUE(driver::takeMessages().empty());
}

// One target closing the lid by `angle` about the frame's X axis at the origin.
struct Rig {
    Points base = lidShell();
    driver::Mesh baseMesh = driver::Mesh::fromPoints(base);

    void addTarget(driver::Node& node, unsigned int index, double angle) {
        driver::setMesh(node, "inputTarget[" + std::to_string(index) + "].inputMesh",
                        driver::Mesh::fromPoints(turnedAboutX(base, angle)));
    }
    driver::DeformResult run(driver::Node& node, const std::optional<std::vector<int>>& members = std::nullopt,
                             unsigned int multi = 0) {
        return driver::deform(node, baseMesh, MMatrix(), members, multi);
    }
};

} // namespace

TEST(Deform, FullBlendWithoutOffsetsLandsOnTheTarget) {
    ScopedNode node;
    Rig rig;
    rig.addTarget(*node, 0, 0.4);
    driver::setNumber(*node, "blend[0]", 1.0);
    const driver::DeformResult result = rig.run(*node);
    EXPECT_TRUE(result.status);
    expectPoints(result.points, turnedAboutX(rig.base, 0.4), "blend 1");
    // Half a blend travels half the arc, not half the chord.
    driver::setNumber(*node, "blend[0]", 0.5);
    expectPoints(rig.run(*node).points, turnedAboutX(rig.base, 0.2), "blend 0.5");
    EXPECT_EQ(driver::accessorMismatches(), 0);
}

TEST(Deform, BlinkMakesTheOddMemberMeetTheEvenOne) {
    // Only element 1 holds a target; its even partner's values come from index 0 of the
    // node-level arrays. Blink 1 with bias 0 resolves the odd blend to 1 - even blend.
    ScopedNode node;
    Rig rig;
    rig.addTarget(*node, 1, 0.5);
    driver::setNumber(*node, "blend[0]", 0.3);
    driver::setNumber(*node, "blend[1]", 0.9);
    driver::setNumber(*node, "blink[1]", 1.0);
    driver::setNumber(*node, "blinkBias[1]", 0.0);
    expectPoints(rig.run(*node).points, turnedAboutX(rig.base, 0.7 * 0.5), "odd member at 1 - 0.3");
    // Blink at the even index has no say.
    driver::setNumber(*node, "blink[1]", 0.0);
    driver::setNumber(*node, "blink[0]", 1.0);
    expectPoints(rig.run(*node).points, turnedAboutX(rig.base, 0.9 * 0.5), "own blend");
}

TEST(Deform, ZeroEnvelopeLeavesEverythingUntouched) {
    for (float envelope : {0.0f, -0.0f}) {
        ScopedNode node;
        Rig rig;
        rig.addTarget(*node, 0, 0.4);
        driver::setNumber(*node, "blend[0]", 1.0);
        driver::setNumber(*node, "envelope", envelope);
        driver::takeMessages();
        expectPoints(rig.run(*node).points, rig.base, "envelope 0");
        expectNothingMeasured(*node);
    }
}

TEST(Deform, MembersAreLookedUpByVertexIdNotByCounter) {
    ScopedNode node;
    Rig rig;
    rig.addTarget(*node, 0, 0.4);
    driver::setNumber(*node, "blend[0]", 1.0);
    const std::vector<int> members = {5, 1, 3, 3};
    const Points target = turnedAboutX(rig.base, 0.4);
    Points expected = rig.base;
    for (int id : {1, 3, 5}) expected[static_cast<std::size_t>(id)] = target[static_cast<std::size_t>(id)];
    expectPoints(rig.run(*node, members).points, expected, "members 1 3 5");
}

TEST(Deform, EveryGeometryIsMatchedToTheSameTargets) {
    ScopedNode node;
    Rig rig;
    rig.addTarget(*node, 0, 0.3);
    driver::setNumber(*node, "blend[0]", 0.8);
    const auto first = rig.run(*node, std::nullopt, 0).points;
    const auto second = rig.run(*node, std::nullopt, 1).points;
    EXPECT_EQ(first, second);
}

TEST(Deform, TargetWithFewerVerticesLeavesTheRestInPlace) {
    ScopedNode node;
    Rig rig;
    Points shortTarget = turnedAboutX(rig.base, 0.4);
    shortTarget.resize(3);
    driver::setMesh(*node, "it[0].i", driver::Mesh::fromPoints(shortTarget));
    driver::setNumber(*node, "blend[0]", 1.0);
    Points expected = rig.base;
    for (std::size_t v = 0; v < 3; ++v) expected[v] = shortTarget[v];
    expectPoints(rig.run(*node).points, expected, "short target");
}

TEST(Deform, RunMeasuresStoresAndAnnouncesOnce) {
    ScopedNode node("eyeRig");
    Rig rig;
    const double angles[] = {0.2, 0.3, 0.4};
    for (unsigned int i = 0; i < 3; ++i) {
        rig.addTarget(*node, i, angles[i]);
        driver::setNumber(*node, "blend[" + std::to_string(i) + "]", 0.0);
    }
    driver::takeMessages();
    rig.run(*node);
    EXPECT_EQ(driver::takeMessages(),
              std::vector<std::string>{"[eyeRig] maxDisplacement values have been stored successfully."});
    EXPECT_EQ(driver::getNumber(*node, "computeDisplacements"), 1.0);
    for (unsigned int i = 0; i < 3; ++i) {
        EXPECT_NEAR(driver::getNumber(*node, "md[" + std::to_string(i) + "]"), angles[i], 1e-6) << i;
    }
    // Stored: the values are used as they are.
    rig.run(*node);
    EXPECT_TRUE(driver::takeMessages().empty());

    // Stored, second element without a value: it and every later one are measured again.
    driver::setNumber(*node, "md[0]", 0.25);
    driver::setNumber(*node, "md[2]", 0.75);
    driver::removeElement(*node, "md[1]");
    rig.run(*node);
    EXPECT_EQ(driver::takeMessages().size(), 1u);
    EXPECT_EQ(driver::getNumber(*node, "md[0]"), 0.25);
    EXPECT_NEAR(driver::getNumber(*node, "md[1]"), 0.3, 1e-6);
    EXPECT_NEAR(driver::getNumber(*node, "md[2]"), 0.4, 1e-6);
    EXPECT_EQ(driver::getNumber(*node, "computeDisplacements"), 1.0);

    // Stored with a negative value: measured in every pass, silently.
    driver::setNumber(*node, "md[1]", -1.0);
    rig.run(*node);
    EXPECT_TRUE(driver::takeMessages().empty());
    EXPECT_NEAR(driver::getNumber(*node, "md[1]"), 0.3, 1e-6);
    EXPECT_EQ(driver::accessorMismatches(), 0);
}

TEST(Deform, NoMeasurementWhenNoElementHoldsAMesh) {
    ScopedNode node;
    Rig rig;
    driver::setMatrix(*node, "inputTarget[0].inputMatrix", MMatrix());
    driver::takeMessages();
    expectPoints(rig.run(*node).points, rig.base, "no mesh");
    expectNothingMeasured(*node);
}

TEST(Deform, BulgePushesAlongTheEyeAxisWithinItsCone) {
    // An odd element without a mesh still bulges; the eye frame is the object's origin.
    ScopedNode node;
    const Points base = {{0.0, 0.0, 1.0}, {1.0, 0.0, 0.0}, {0.0, 0.0, -1.0}, {0.0, 0.0, 2.0}};
    const driver::Mesh mesh = driver::Mesh::fromPoints(base);
    driver::setMatrix(*node, "it[1].em", MMatrix());
    driver::setNumber(*node, "bulgeDisplacement[1]", 0.5);
    driver::setNumber(*node, "bulgeRadius[1]", 90.0);
    driver::setNumber(*node, "it[1].tw[3]", 0.5f);
    driver::setNumber(*node, "envelope", 0.5);
    const auto points = driver::deform(*node, mesh, MMatrix(), std::nullopt, 0).points;
    // On the axis: full strength (envelope x displacement) times the weight; at 90 degrees
    // and behind the eye: nothing.
    expectPoints(points, {{0.0, 0.0, 1.25}, {1.0, 0.0, 0.0}, {0.0, 0.0, -1.0}, {0.0, 0.0, 2.125}}, "bulge");
    // Even elements never bulge.
    ScopedNode even("even");
    driver::setMatrix(*even, "it[0].em", MMatrix());
    driver::setNumber(*even, "bulgeDisplacement[0]", 0.5);
    driver::setNumber(*even, "bulgeRadius[0]", 90.0);
    expectPoints(driver::deform(*even, mesh, MMatrix(), std::nullopt, 0).points, base, "even element");
}

TEST(Deform, NewNodeStateAndBufferReuse) {
    ScopedNode first;
    ScopedNode second("lidMorph2");
    auto* a = static_cast<lidMorph*>(first->userNode());
    auto* b = static_cast<lidMorph*>(second->userNode());
    EXPECT_EQ(a->pointBuffer().length(), 0u);
    EXPECT_EQ(a->deltaBuffer().length(), 0u);
    EXPECT_EQ(a->falloffStep(), 0.015625);
    EXPECT_EQ(a->falloffTable()[0], 1.0);
    EXPECT_EQ(a->falloffTable()[64], 0.0);
    EXPECT_EQ(a->falloffTable(), b->falloffTable());
    const double abscissae[] = {-1.0, -0.66666667, -0.33333333, 0.0, 0.33333333, 0.66666667, 1.0};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(a->offsetKnots().k[k].x, abscissae[k]);
        EXPECT_EQ(a->offsetKnots().k[k].v, 0.0);
    }
    // Buffers follow the point count of each pass; the last fit's knots stay.
    Rig rig;
    rig.addTarget(*first, 0, 0.4);
    driver::setNumber(*first, "blend[0]", 1.0);
    driver::setTriple(*first, "offsetOut[0]", MVector(0.0, 0.0, 0.2));
    rig.run(*first);
    EXPECT_EQ(a->pointBuffer().length(), rig.base.size());
    EXPECT_EQ(a->offsetKnots().k[6].v, 0.2);
    const auto few = rig.run(*first, std::vector<int>{0, 1}).points;
    EXPECT_EQ(a->deltaBuffer().length(), 2u);
    EXPECT_EQ(few[2], (std::array<float, 3>{float(rig.base[2][0]), float(rig.base[2][1]), float(rig.base[2][2])}));
}

// The odd member's offsetInfluenceAngle spreads the offset profile across the lid: without it
// (absent, or 0) a vertex reads the curves' ends; with it the middle of the lid reads the mid
// offset, which here pushes the radius out.
TEST(Deform, OffsetInfluenceAngleSpreadsTheOffsetsAcrossTheLid) {
    ScopedNode node;
    Rig rig;
    rig.addTarget(*node, 1, 0.4);
    driver::setNumber(*node, "blend[1]", 0.5);
    driver::setTriple(*node, "offsetMid[1]", MVector(0.0, 0.0, 0.05));
    const auto absent = rig.run(*node).points;
    driver::setNumber(*node, "offsetInfluenceAngle[1]", 0.0);
    EXPECT_EQ(rig.run(*node).points, absent);
    driver::setNumber(*node, "offsetInfluenceAngle[1]", 120.0);
    const auto spread = rig.run(*node).points;
    double pushedOut = 0.0;
    for (std::size_t v = 0; v < spread.size(); ++v) {
        const auto radius = [](const std::array<float, 3>& p) { return std::hypot(p[0], p[1], p[2]); };
        pushedOut = std::max(pushedOut, static_cast<double>(radius(spread[v]) - radius(absent[v])));
    }
    EXPECT_GT(pushedOut, 0.01);
}

// Painted weights fade the member's displacement after the envelope, per vertex id and per
// geometry, unclamped; a weight of 0 gives the vertex back as it came.
TEST(PaintedWeights, ScaleEachVertexsDisplacementAfterTheEnvelope) {
    ScopedNode node;
    Rig rig;
    rig.addTarget(*node, 0, 0.4);
    driver::setNumber(*node, "blend[0]", 1.0);
    driver::setNumber(*node, "envelope", 0.5);
    const std::pair<int, double> painted[] = {{0, 0.0}, {1, 0.5}, {3, 2.0}, {4, -0.5}, {5, -0.0}, {6, 1.0}};
    for (const auto& [vertex, weight] : painted) {
        driver::setNumber(*node, "weightList[0].weights[" + std::to_string(vertex) + "]", weight);
    }
    driver::setNumber(*node, "weightList[0].weights[400]", 0.0); // beyond the mesh: read by no vertex
    driver::setNumber(*node, "weightList[1].weights[2]", 0.0);   // another geometry's
    const Points target = turnedAboutX(rig.base, 0.4);
    Points expected = rig.base;
    for (std::size_t v = 0; v < expected.size(); ++v) {
        double weight = 1.0;
        for (const auto& [vertex, w] : painted) {
            if (vertex == static_cast<int>(v)) weight = w;
        }
        for (int c = 0; c < 3; ++c) expected[v][c] += (target[v][c] - rig.base[v][c]) * 0.5 * weight;
    }
    const auto result = rig.run(*node);
    expectPoints(result.points, expected, "painted");
    for (int v : {0, 5}) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(result.points[v][c], static_cast<float>(rig.base[v][c])) << v;
    }
    // Geometry 1 reads its own list: vertex 2 stays, the rest move in full (at the envelope).
    const auto second = rig.run(*node, std::nullopt, 1).points;
    for (int c = 0; c < 3; ++c) EXPECT_EQ(second[2][c], static_cast<float>(rig.base[2][c]));
    EXPECT_NEAR(second[0][1], rig.base[0][1] + (target[0][1] - rig.base[0][1]) * 0.5, kFloatTolerance);
    EXPECT_EQ(driver::accessorMismatches(), 0);
}

// The measurement is of the targets: a map painted 0 everywhere stores what no map stores, and
// announces it, though nothing moves.
TEST(PaintedWeights, TheMeasurementIgnoresThem) {
    std::vector<double> stored;
    for (bool zeroMap : {false, true}) {
        ScopedNode node;
        Rig rig;
        rig.addTarget(*node, 0, 0.4);
        driver::setNumber(*node, "blend[0]", 1.0);
        if (zeroMap) {
            for (std::size_t v = 0; v < rig.base.size(); ++v) {
                driver::setNumber(*node, "wl[0].w[" + std::to_string(v) + "]", 0.0);
            }
        }
        driver::takeMessages();
        const auto result = rig.run(*node);
        if (zeroMap) expectPoints(result.points, rig.base, "painted 0 everywhere");
        stored.push_back(driver::getNumber(*node, "maxDisplacement[0]"));
        EXPECT_EQ(driver::takeMessages().size(), 1u);
        EXPECT_EQ(driver::getNumber(*node, "computeDisplacements"), 1.0);
    }
    EXPECT_GT(stored[0], 0.0);
    EXPECT_EQ(stored[1], stored[0]);
}
