// How the stand-in tells a node that its plugs changed: in the dependency graph's own evaluation
// every route that changes a value calls the node's setDependentsDirty with that plug; under the
// evaluation manager none does, and the node's next pass first gets preEvaluation with every
// plug dirtied since its last one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <maya/MDGModifier.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>

#include "Driver.h"
#include "Model.h"

namespace driver = lidhost::driver;

namespace {

class DirtyPropagation : public testing::Test {
public:
    static void SetUpTestSuite() {
        driver::setMessageEcho(false);
        if (!probeModule()) probeModule() = driver::loadModule(LIDMORPH_PROBE_PATH);
    }
    static driver::Module*& probeModule() {
        static driver::Module* module = nullptr;
        return module;
    }
    void SetUp() override {
        node = driver::createNode("dirtyProbe", "probe");
        driver::takeMessages();
    }
    void TearDown() override {
        driver::setEvaluationMode(driver::EvaluationMode::DependencyGraph);
        driver::deleteNode(node);
        driver::takeMessages();
    }
    // The plug a module's code would make from its attribute.
    MPlug plugOf(const char* attribute) {
        return MPlug(node.userNode()->thisMObject(), lidhost::ObjectAccess::make(node.get()->type->find(attribute)));
    }

    driver::Node node;
    const driver::Mesh mesh = driver::Mesh::fromPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
};

struct Route {
    const char* name;
    std::function<void(driver::Node&, DirtyPropagation&)> change;
    std::vector<std::string> notices; // in the dependency graph
};

// Everything that changes a value, with the notice each gives; the evaluation manager's pass
// lists the same plugs.
std::vector<Route> routes() {
    return {
        {"setAttr",
         [](driver::Node& n, DirtyPropagation&) { driver::setNumber(n, "value", 2.0); },
         {"dirty probe.value probe.og"}},
        {"a key of one element",
         [](driver::Node& n, DirtyPropagation&) {
             driver::PlugPaths paths(n);
             paths.setNumber("list[2].items[5]", 1.0);
             paths.setNumber("list[2].items[6]", 1.0);
         },
         {"dirty probe.list[2].items[5]", "dirty probe.list[2].items[6]"}},
        {"a whole list",
         [](driver::Node& n, DirtyPropagation&) {
             driver::setElements(n, "list[1].items", {{0, 1.0}, {3, 2.0}});
         },
         {"dirty probe.list[1].items"}},
        {"an element made",
         [](driver::Node& n, DirtyPropagation&) { driver::createElement(n, "list[3]"); },
         {"dirty probe.list[3]"}},
        {"an element removed, and one that was not there",
         [](driver::Node& n, DirtyPropagation&) {
             driver::setNumber(n, "list[0].items[1]", 1.0);
             driver::removeElement(n, "list[0].items[1]");
             driver::removeElement(n, "list[0].items[9]");
         },
         {"dirty probe.list[0].items[1]", "dirty probe.list[0].items[1]"}},
        {"a refused value",
         [](driver::Node& n, DirtyPropagation&) { EXPECT_ANY_THROW(driver::setNumber(n, "value", 11.0)); },
         {}},
        {"a graph modifier done and undone",
         [](driver::Node&, DirtyPropagation& t) {
             MDGModifier modifier;
             ASSERT_TRUE(modifier.newPlugValueDouble(t.plugOf("value"), 3.0));
             ASSERT_TRUE(modifier.doIt());
             ASSERT_TRUE(modifier.undoIt());
         },
         {"dirty probe.value probe.og", "dirty probe.value probe.og"}},
        {"a plug's setValue",
         [](driver::Node&, DirtyPropagation& t) { ASSERT_TRUE(t.plugOf("value").setValue(4.0)); },
         {"dirty probe.value probe.og"}},
        {"the geometry given, then the same again",
         [](driver::Node& n, DirtyPropagation& t) {
             driver::setInputGeometry(n, t.mesh, MMatrix(), std::nullopt, 0);
             driver::setInputGeometry(n, t.mesh, MMatrix(), std::nullopt, 0);
         },
         {"dirty probe.ip[0]"}},
    };
}

TEST_F(DirtyPropagation, EveryRouteNotifiesTheNodeOfThePlugItChanged) {
    for (const Route& route : routes()) {
        route.change(node, *this);
        EXPECT_EQ(driver::takeMessages(), route.notices) << route.name;
    }
}

TEST_F(DirtyPropagation, UnderTheEvaluationManagerThePassIsToldWhatChangedSinceTheLastOne) {
    if (!driver::hasEvaluationManager()) GTEST_SKIP() << "this host generation has no evaluation manager";
    driver::setEvaluationMode(driver::EvaluationMode::EvaluationManager);
    std::string listed = "pre";
    for (const Route& route : routes()) {
        route.change(node, *this);
        EXPECT_TRUE(driver::takeMessages().empty()) << route.name << ": dirty propagation is off";
        for (const std::string& notice : route.notices) {
            listed += " " + notice.substr(6, notice.find(' ', 6) - 6);
        }
    }
    driver::deform(node, mesh, MMatrix(), std::nullopt, 0);
    // The pass's own geometry (given as it was) adds nothing; list's elements of several indices
    // make the array the top-most plug; items' first is list[2]'s.
    EXPECT_EQ(driver::takeMessages(),
              (std::vector<std::string>{listed, "  top probe.value", "  top probe.list", "  top probe.list[2].items"}));
    driver::deform(node, mesh, MMatrix(), std::nullopt, 0);
    EXPECT_EQ(driver::takeMessages(), (std::vector<std::string>{"pre"})) << "nothing changed since";

    // What it still holds when it leaves the manager reaches the node as dirty notices.
    driver::setNumber(node, "value", 1.0);
    driver::setEvaluationMode(driver::EvaluationMode::DependencyGraph);
    EXPECT_EQ(driver::takeMessages(), (std::vector<std::string>{"dirty probe.value probe.og"}));
    driver::deform(node, mesh, MMatrix(), std::nullopt, 0);
    EXPECT_TRUE(driver::takeMessages().empty()) << "no pre-evaluation in the dependency graph";
}

} // namespace
