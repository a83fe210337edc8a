// The stand-in's deformer evaluator refuses, as an Error naming it, what an override must not
// do in the host; a failure or a refusal sends the node to its CPU deform, said once.
#include "Driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace driver = lidhost::driver;

struct FaultCase {
    int fault;
    const char* error; // part of the Error's text; NULL: no Error
    bool onDevice;
};

const FaultCase kFaults[] = {
    {0, nullptr, true},
    {1, "reported success and set no output positions", false},
    {2, "gave 47 output positions of 12 bytes for 48 vertices", false},
    {3, "wrote the node's own inputs during its evaluate", false},
    {4, "asked for the main thread, on which it was evaluated", false},
    {5, nullptr, false},
    {6, "gave its read-only input as its output", false},
    {7, nullptr, false},
};

class EvaluatorStrictness : public testing::TestWithParam<FaultCase> {
protected:
    static void SetUpTestSuite() {
        driver::setMessageEcho(false);
        module = driver::loadModule(FAULTY_MODULE_PATH);
        driver::setDeviceNoticeHandler([](const std::string& text) { notices.push_back(text); });
    }
    static void TearDownTestSuite() {
        driver::setDeviceEvaluation(false);
        driver::unloadModule(module);
    }
    void SetUp() override {
        if (!driver::openCLDevice().present) GTEST_SKIP() << driver::openCLDevice().problem;
        notices.clear();
    }
    static driver::Module* module;
    static std::vector<std::string> notices;
};
driver::Module* EvaluatorStrictness::module = nullptr;
std::vector<std::string> EvaluatorStrictness::notices;

using EvaluatorLifeCycle = EvaluatorStrictness;

std::string name(const testing::TestParamInfo<FaultCase>& info) { return "fault" + std::to_string(info.param.fault); }

INSTANTIATE_TEST_SUITE_P(, EvaluatorStrictness, testing::ValuesIn(kFaults), name);

TEST_P(EvaluatorStrictness, AnOverrideTheHostWouldRefuseIsAnErrorAndADeclineRunsTheCpuDeform) {
    std::vector<std::array<double, 3>> points;
    for (int v = 0; v < 48; ++v) points.push_back({0.1 * v, 0.5, 1.0});
    const driver::Mesh mesh = driver::Mesh::fromPoints(points);
    driver::Node node = driver::createNode("faultyGpuDeformer", "faulty");
    driver::setNumber(node, "fault", GetParam().fault);
    driver::setDeviceEvaluation(true);
    for (int pass = 0; pass < 2; ++pass) {
        if (GetParam().error != nullptr) {
            try {
                driver::deform(node, mesh, MMatrix(), std::nullopt, 0);
                ADD_FAILURE() << "no Error";
            } catch (const driver::Error& e) {
                EXPECT_NE(std::string(e.what()).find(GetParam().error), std::string::npos) << e.what();
            }
            continue;
        }
        const driver::DeformResult result = driver::deform(node, mesh, MMatrix(), std::nullopt, 0);
        EXPECT_EQ(result.onDevice, GetParam().onDevice);
        EXPECT_EQ(result.points, mesh.points());
    }
    // A decline is said once however many passes it holds for.
    EXPECT_EQ(notices.size(), GetParam().onDevice || GetParam().error != nullptr ? 0u : 1u);
    driver::setDeviceEvaluation(false);
    driver::deleteNode(node);
}

// Made once for a node's geometry and kept from pass to pass; terminated once, before it goes,
// whichever of these ends it.
TEST_F(EvaluatorLifeCycle, AnOverrideIsMadeOnceAndTerminatedOnceWhenItsNodeOrTheEvaluationGoes) {
    const driver::Mesh mesh = driver::Mesh::fromPoints({{0.0, 0.5, 1.0}, {0.1, 0.5, 1.0}});
    const std::vector<std::string> made = {"faulty: made"}, terminated = {"faulty: terminated"};
    driver::takeMessages();
    driver::setDeviceEvaluation(true);
    driver::Node node = driver::createNode("faultyGpuDeformer", "deleted");
    for (int pass = 0; pass < 3; ++pass) EXPECT_TRUE(driver::deform(node, mesh, MMatrix(), std::nullopt, 0).onDevice);
    EXPECT_EQ(driver::takeMessages(), made);
    driver::deleteNode(node);
    EXPECT_EQ(driver::takeMessages(), terminated);

    node = driver::createNode("faultyGpuDeformer", "switchedOff");
    driver::deform(node, mesh, MMatrix(), std::nullopt, 0);
    driver::deform(node, mesh, MMatrix(), std::nullopt, 1); // a second geometry has its own
    EXPECT_EQ(driver::takeMessages(), std::vector<std::string>(2, "faulty: made"));
    driver::setDeviceEvaluation(false);
    EXPECT_EQ(driver::takeMessages(), std::vector<std::string>(2, "faulty: terminated"));
    driver::deleteNode(node);
    EXPECT_TRUE(driver::takeMessages().empty());
}

} // namespace
