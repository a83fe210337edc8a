// The node keeps each geometry's painted weights between passes and reads them again only when
// the host dirties them: whichever way a weight changes between two passes, in the host's
// dependency graph or under its evaluation manager, the next pass deforms as a node that reads
// the weights afresh, and a pass after which nothing changed reads none.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <maya/MDGModifier.h>
#include <maya/MPlug.h>
#include <maya/MPxDeformerNode.h>

#include "support/Module.h"

using namespace testing_support;

namespace {

const char* modeName(driver::EvaluationMode mode) {
    return mode == driver::EvaluationMode::EvaluationManager ? "evaluation manager" : "dependency graph";
}

// The mode for the test's life; the graph's own evaluation again after it.
class EvaluationIn {
public:
    explicit EvaluationIn(driver::EvaluationMode mode) { driver::setEvaluationMode(mode); }
    ~EvaluationIn() { driver::setEvaluationMode(driver::EvaluationMode::DependencyGraph); }
    EvaluationIn(const EvaluationIn&) = delete;
    EvaluationIn& operator=(const EvaluationIn&) = delete;
};

// Eight lid vertices closing halfway onto one target, so that every weight shows in the points.
struct Lid {
    Points base = lidShell();
    driver::Mesh mesh = driver::Mesh::fromPoints(base);

    void setUp(driver::Node& node) const {
        driver::setMesh(node, "inputTarget[0].inputMesh", driver::Mesh::fromPoints(turnedAboutX(base, 0.5)));
        driver::setNumber(node, "blend[0]", 0.8);
    }
    std::vector<std::array<float, 3>> pass(driver::Node& node, unsigned int geometry = 0) const {
        const driver::DeformResult result = driver::deform(node, mesh, MMatrix(), std::nullopt, geometry);
        EXPECT_TRUE(result.status);
        return result.points;
    }
};

// The points a node that never kept anything gives for the same plugs: a fresh node given the
// blend and every weight the node under test holds now.
std::vector<std::array<float, 3>> freshPass(const Lid& lid, driver::Node& node, unsigned int geometry = 0) {
    ScopedNode fresh("fresh");
    lid.setUp(*fresh);
    driver::setNumber(*fresh, "blend[0]", driver::getNumber(node, "blend[0]"));
    for (unsigned int g : driver::elementIndices(node, "weightList")) {
        const std::string list = "weightList[" + std::to_string(g) + "].weights";
        driver::ElementValues values;
        for (const auto& [id, weight] : driver::getElements(node, list)) values.push_back({id, weight});
        if (values.empty()) {
            driver::createElement(*fresh, "weightList[" + std::to_string(g) + "]");
        } else {
            driver::setElements(*fresh, list, values);
        }
    }
    return lid.pass(*fresh, geometry);
}

MPlug weightPlug(driver::Node& node, unsigned int geometry, unsigned int vertex) {
    MObject weights = MPxDeformerNode::weights;
    return MPlug(node.userNode()->thisMObject(), MPxDeformerNode::weightList)
        .elementByLogicalIndex(geometry)
        .child(weights)
        .elementByLogicalIndex(vertex);
}

// One way a weight changes between two passes.
struct Route {
    const char* name;
    std::function<void(driver::Node&)> change;
};

// A graph modifier done and undone: each of its two steps is a change of its own.
struct ModifierRoute {
    MDGModifier modifier;
};

std::vector<Route> routes(ModifierRoute& modified) {
    return {
        {"setAttr of one weight", [](driver::Node& n) { driver::setNumber(n, "weightList[0].weights[2]", 0.1); }},
        {"a scene's key of one weight",
         [](driver::Node& n) {
             driver::PlugPaths paths(n);
             paths.setNumber("weightList[0].weights[5]", 0.35);
             paths.setNumber("wl[0].w[6]", 0.0);
         }},
        {"the whole list at once",
         [](driver::Node& n) {
             driver::setElements(n, "weightList[0].weights", {{0, 0.9}, {1, 0.2}, {7, 0.6}});
         }},
        {"an element back at its default",
         [](driver::Node& n) { driver::createElement(n, "weightList[0].weights[1]"); }},
        {"an element removed", [](driver::Node& n) { driver::removeElement(n, "weightList[0].weights[7]"); }},
        {"a graph modifier's doIt",
         [&modified](driver::Node& n) {
             ASSERT_TRUE(modified.modifier.newPlugValueFloat(weightPlug(n, 0, 3), 0.05f));
             ASSERT_TRUE(modified.modifier.doIt());
         }},
        {"its undoIt", [&modified](driver::Node&) { ASSERT_TRUE(modified.modifier.undoIt()); }},
        {"the geometry's whole element removed", [](driver::Node& n) { driver::removeElement(n, "weightList[0]"); }},
        {"painted again", [](driver::Node& n) { driver::setNumber(n, "weightList[0].weights[4]", 0.25); }},
    };
}

// Every pass of these measures its fresh node's target and says so: not a message for the
// tests after them.
class KeptWeights : public testing::Test {
protected:
    void TearDown() override { driver::takeMessages(); }
};

class KeptWeightsIn : public testing::TestWithParam<driver::EvaluationMode> {
protected:
    void TearDown() override { driver::takeMessages(); }
};

INSTANTIATE_TEST_SUITE_P(, KeptWeightsIn,
                         testing::Values(driver::EvaluationMode::DependencyGraph,
                                         driver::EvaluationMode::EvaluationManager),
                         [](const testing::TestParamInfo<driver::EvaluationMode>& info) {
                             return info.param == driver::EvaluationMode::EvaluationManager ? "EvaluationManager"
                                                                                            : "DependencyGraph";
                         });

TEST_P(KeptWeightsIn, EveryRouteOfAChangeIsInTheNextPassAndAPassWithoutOneReadsNone) {
    Lid lid;
    ScopedNode node;
    lid.setUp(*node);
    for (unsigned int v = 0; v < 8; ++v) {
        driver::setNumber(*node, "weightList[0].weights[" + std::to_string(v) + "]", 0.1 * v + 0.15);
    }
    if (GetParam() == driver::EvaluationMode::EvaluationManager && !driver::hasEvaluationManager()) {
        GTEST_SKIP() << "this host generation has no evaluation manager";
    }
    const EvaluationIn mode(GetParam());
    lid.pass(*node);
    ModifierRoute modified;
    for (const Route& route : routes(modified)) {
        const std::string what = std::string(modeName(GetParam())) + ", " + route.name;
        std::vector<std::array<float, 3>> before = lid.pass(*node);
        route.change(*node);
        long reads = driver::paintedWeightReads();
        const std::vector<std::array<float, 3>> after = lid.pass(*node);
        EXPECT_EQ(driver::paintedWeightReads() - reads,
                  route.name == std::string("the geometry's whole element removed") ? 0 : 1)
            << what << ": the changed map read once (a removed element leaves none to read)";
        EXPECT_EQ(after, freshPass(lid, *node)) << what;
        EXPECT_NE(after, before) << what << ": the change shows";

        // What changes no weight reads none.
        driver::setNumber(*node, "blend[0]", 0.7);
        const auto expected = freshPass(lid, *node);
        reads = driver::paintedWeightReads();
        EXPECT_EQ(lid.pass(*node), expected) << what << ", then the blend";
        EXPECT_EQ(lid.pass(*node), expected) << what << ", then nothing";
        EXPECT_EQ(driver::paintedWeightReads() - reads, 0) << what;
        driver::setNumber(*node, "blend[0]", 0.8);
    }
}

// Each geometry's map is its own: painting one reads that one again, not the others; a new
// geometry, or other vertices on one, read theirs.
TEST_P(KeptWeightsIn, OneGeometrysChangeReadsThatGeometryAlone) {
    Lid lid;
    ScopedNode node;
    lid.setUp(*node);
    driver::setNumber(*node, "weightList[0].weights[1]", 0.3);
    driver::setNumber(*node, "weightList[1].weights[2]", 0.6);
    if (GetParam() == driver::EvaluationMode::EvaluationManager && !driver::hasEvaluationManager()) {
        GTEST_SKIP() << "this host generation has no evaluation manager";
    }
    const EvaluationIn mode(GetParam());
    lid.pass(*node, 0);
    long reads = driver::paintedWeightReads();
    lid.pass(*node, 1);
    EXPECT_EQ(driver::paintedWeightReads() - reads, 1) << "a new geometry reads its map";

    driver::setNumber(*node, "weightList[1].weights[2]", 0.0);
    reads = driver::paintedWeightReads();
    const auto first = lid.pass(*node, 0);
    EXPECT_EQ(driver::paintedWeightReads() - reads, 0) << "geometry 0's map did not change";
    const auto second = lid.pass(*node, 1);
    EXPECT_EQ(driver::paintedWeightReads() - reads, 1);
    EXPECT_EQ(first, freshPass(lid, *node, 0));
    EXPECT_EQ(second, freshPass(lid, *node, 1));

    // The whole list at once (the array plug, as a connection to it would dirty it).
    driver::setElements(*node, "weightList[0].weights", {});
    driver::removeElement(*node, "weightList[1]");
    reads = driver::paintedWeightReads();
    EXPECT_EQ(lid.pass(*node, 0), freshPass(lid, *node, 0));
    EXPECT_EQ(lid.pass(*node, 1), freshPass(lid, *node, 1));

    // Other vertices: more of them, or fewer visited.
    reads = driver::paintedWeightReads();
    Points more = lid.base;
    more.push_back({0.0, 0.7, 0.71});
    driver::deform(*node, driver::Mesh::fromPoints(more), MMatrix(), std::nullopt, 0);
    EXPECT_EQ(driver::paintedWeightReads() - reads, 1) << "another vertex count";
    driver::deform(*node, lid.mesh, MMatrix(), std::vector<int>{0, 1, 2}, 0);
    EXPECT_EQ(driver::paintedWeightReads() - reads, 2) << "fewer vertices visited";
    EXPECT_EQ(driver::deform(*node, lid.mesh, MMatrix(), std::vector<int>{0, 1, 2}, 0).points, [&] {
        ScopedNode fresh("fresh");
        lid.setUp(*fresh);
        driver::setNumber(*fresh, "weightList[0].weights[1]", 0.3);
        return driver::deform(*fresh, lid.mesh, MMatrix(), std::vector<int>{0, 1, 2}, 0).points;
    }());
}

// A kept map goes with its node: a node made again under the same name reads its own.
TEST_P(KeptWeightsIn, ANodeMadeAgainKeepsNothingOfTheOneBefore) {
    Lid lid;
    if (GetParam() == driver::EvaluationMode::EvaluationManager && !driver::hasEvaluationManager()) {
        GTEST_SKIP() << "this host generation has no evaluation manager";
    }
    const EvaluationIn mode(GetParam());
    std::vector<std::array<float, 3>> painted;
    {
        ScopedNode node;
        lid.setUp(*node);
        driver::setNumber(*node, "weightList[0].weights[0]", 0.0);
        painted = lid.pass(*node);
    }
    ScopedNode again;
    lid.setUp(*again);
    const auto unpainted = lid.pass(*again);
    EXPECT_NE(unpainted, painted);
    EXPECT_EQ(unpainted, freshPass(lid, *again));
}

// Weights set under the evaluation manager and left there reach the node once it evaluates in
// the dependency graph again.
TEST_F(KeptWeights, LeavingTheEvaluationManagerHandsOnWhatItHeld) {
    if (!driver::hasEvaluationManager()) GTEST_SKIP() << "this host generation has no evaluation manager";
    Lid lid;
    ScopedNode node;
    lid.setUp(*node);
    driver::setNumber(*node, "weightList[0].weights[3]", 0.5);
    lid.pass(*node);
    driver::setEvaluationMode(driver::EvaluationMode::EvaluationManager);
    driver::setNumber(*node, "weightList[0].weights[3]", 0.0);
    driver::setEvaluationMode(driver::EvaluationMode::DependencyGraph);
    EXPECT_EQ(lid.pass(*node), freshPass(lid, *node));
}

// Passes of one node at once after a change each see it, on the same geometry and another (the
// thread sanitizer runs the tests named for threads).
TEST_F(KeptWeights, PassesOnThreadsAtOnceAfterAChangeEachSeeIt) {
    Lid lid;
    ScopedNode node;
    lid.setUp(*node);
    // Measures and stores ("Run" writes the node's own plugs); from here on the passes only read it.
    lid.pass(*node, 0);
    lid.pass(*node, 1);
    for (int round = 0; round < 6; ++round) {
        const EvaluationIn mode(round % 2 && driver::hasEvaluationManager() ? driver::EvaluationMode::EvaluationManager
                                                                            : driver::EvaluationMode::DependencyGraph);
        driver::setNumber(*node, "weightList[0].weights[" + std::to_string(round) + "]", 0.1 * round);
        driver::setNumber(*node, "weightList[1].weights[" + std::to_string(7 - round) + "]", 0.05 * round);
        std::vector<std::array<float, 3>> a, b, c;
        std::thread one([&] { a = lid.pass(*node, 0); });
        std::thread two([&] { b = lid.pass(*node, 0); });
        std::thread three([&] { c = lid.pass(*node, 1); });
        one.join();
        two.join();
        three.join();
        const auto expected = freshPass(lid, *node, 0);
        EXPECT_EQ(a, expected) << round;
        EXPECT_EQ(b, expected) << round;
        EXPECT_EQ(c, freshPass(lid, *node, 1)) << round;
    }
}

} // namespace
