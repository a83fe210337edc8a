// The pass on the host's thread pool gives the same bits for every thread count, and without
// the pool: points, measured maxima, messages and the mode it leaves.
#include <gtest/gtest.h>

#include <maya/MThreadPool.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "shaping/VectorPath.h"
#include "support/Matrices.h"
#include "support/Module.h"

using namespace testing_support;

namespace {

// Everything a pass leaves that a rig can see.
struct Outcome {
    std::vector<std::array<float, 3>> points;
    std::map<unsigned int, double> maxima;
    std::vector<std::string> messages;
    double mode = 0.0;
};

// Painted maps a rig paints: one weight everywhere; random weights, some beyond [0, 1]; zeros
// in runs, with gaps left unpainted (1) and a run of ones; NaN here and there.
enum class Paint { None, Uniform, Random, ZeroRuns, NaNs };

// A lid of many vertices (split into many ranges at any thread count above 1) with every
// feature at once: six targets, an opposite mesh, a target shorter than the lid, follow,
// blink, offsets, bulges with weights, a world matrix and a member set with gaps.
class BigRig {
public:
    static constexpr int kSide = 180;

    BigRig() {
        for (int i = 0; i < kSide; ++i) {
            for (int j = 0; j < kSide; ++j) {
                const double across = -0.9 + 1.8 * i / (kSide - 1), sweep = -0.2 + 1.4 * j / (kSide - 1);
                base.push_back(
                    {std::sin(across), std::cos(across) * std::sin(sweep), std::cos(across) * std::cos(sweep)});
            }
        }
        for (int v = 0; v < static_cast<int>(base.size()); ++v) {
            if (v % 5 != 2) members.push_back(v);
        }
        mesh = driver::Mesh::fromPoints(base);
    }

    // The module takes the pool as it loads: when the host refuses it then, every pass runs
    // serially, on the calling thread.
    Outcome play(unsigned int threads, bool refusePool, Paint paint = Paint::None) {
        driver::setThreadCount(threads);
        if (refusePool) {
            driver::setThreadPoolRefused(true);
            reloadModule(nullptr);
            driver::setThreadPoolRefused(false);
            EXPECT_EQ(driver::threadPoolReferences(), 0);
        }
        Outcome outcome;
        {
            ScopedNode node;
            setUp(*node);
            painted(*node, paint);
            outcome = passes(*node);
            outcome.messages = driver::takeMessages();
        }
        if (refusePool) reloadModule(nullptr);
        driver::setThreadCount(0);
        return outcome;
    }

    // Three passes: measured ("Run"), stored with other values, and measured again.
    Outcome passes(driver::Node& node) const {
        Outcome outcome;
        const MMatrix world = axisRotation(0, 0.05) * translation(0.1, 0.0, 0.2);
        for (int frame = 0; frame < 3; ++frame) {
            if (frame == 1) {
                driver::setNumber(node, "blink[1]", 1.0);
                driver::setNumber(node, "envelope", 0.7);
            }
            if (frame == 2) driver::setNumber(node, "computeDisplacements", 0.0); // "Run" again
            const auto result = driver::deform(node, mesh, world, members, 0);
            outcome.points.insert(outcome.points.end(), result.points.begin(), result.points.end());
        }
        for (unsigned int index : driver::elementIndices(node, "maxDisplacement")) {
            outcome.maxima[index] = driver::getNumber(node, "maxDisplacement[" + std::to_string(index) + "]");
        }
        outcome.mode = driver::getNumber(node, "computeDisplacements");
        return outcome;
    }

    void setUp(driver::Node& node, bool bulges = true) const;
    // The geometry's map (weightList[0]), with `uniform` as the one weight of Paint::Uniform.
    void painted(driver::Node& node, Paint paint, float uniform = 0.6f) const;

    driver::Mesh mesh;
    std::vector<int> members;

    // Geometry 0 as the passes above have it; geometry 1 the same mesh whole, unmoved.
    driver::DeformResult pass(driver::Node& node, unsigned int geometry) const {
        if (geometry == 0)
            return driver::deform(node, mesh, axisRotation(0, 0.05) * translation(0.1, 0.0, 0.2), members, 0);
        return driver::deform(node, mesh, MMatrix(), std::nullopt, 1);
    }

private:
    // base turned about X by angle on every vertex whose id passes `moves`.
    template <class Moves> driver::Mesh turned(double angle, Moves moves, std::size_t count = 0) const {
        Points points(base.begin(), base.begin() + static_cast<long>(count ? count : base.size()));
        for (std::size_t v = 0; v < points.size(); ++v) {
            if (moves(v)) points[v] = turnedAboutX({points[v]}, angle)[0];
        }
        return driver::Mesh::fromPoints(points);
    }

    Points base;
};

void BigRig::setUp(driver::Node& node, bool bulges) const {
    const auto all = [](std::size_t) { return true; };
    driver::setMesh(node, "it[0].i", turned(-0.5, all));
    driver::setMesh(node, "it[1].i", turned(0.6, [](std::size_t v) { return v % 3 != 0; }));
    driver::setMesh(node, "it[1].io", turned(-0.4, [](std::size_t v) { return v % 2 == 0; }));
    driver::setMesh(node, "it[2].i", turned(0.3, [](std::size_t v) { return v % 20 == 0; }));
    driver::setMesh(node, "it[3].i", turned(0.7, all, base.size() / 3));
    driver::setMesh(node, "it[5].i", turned(-0.2, [](std::size_t v) { return v % 7 < 3; }));
    driver::setMatrix(node, "it[2].im", axisRotation(0, 0.1) * translation(0.0, 0.05, -0.02));
    driver::setMatrix(node, "it[1].em", axisRotation(0, 0.25));
    driver::setMatrix(node, "it[0].em", axisRotation(0, -0.15));
    driver::setMatrix(node, "it[3].epm", axisRotation(0, 0.05) * translation(0.0, 0.0, 0.1));
    driver::setMatrix(node, "it[7].em", axisRotation(0, -0.2)); // bulges without a mesh
    for (int e = 0; e < 6; ++e) {
        const std::string i = "[" + std::to_string(e) + "]";
        driver::setNumber(node, "blend" + i, 0.15 * (e + 1) - (e == 1 ? 0.9 : 0.0));
        driver::setNumber(node, "twist" + i, 0.1 * (e - 2));
        driver::setNumber(node, "follow" + i, 0.5);
        driver::setNumber(node, "followMaxAngle" + i, 40.0);
        driver::setNumber(node, "followOpen" + i, 0.7);
        driver::setNumber(node, "followClose" + i, 0.4);
        driver::setTriple(node, "offsetIn" + i, MVector(0.02 * e, 0.05, -0.01));
        driver::setTriple(node, "offsetMid" + i, MVector(0.01, 0.1 - 0.02 * e, 0.02));
        driver::setTriple(node, "offsetOut" + i, MVector(-0.02, 0.03, 0.01 * e));
    }
    for (int e : {1, 3, 5, 7}) {
        const std::string i = "[" + std::to_string(e) + "]";
        driver::setNumber(node, "blink" + i, 0.3);
        driver::setNumber(node, "blinkBias" + i, 0.4);
        driver::setNumber(node, "offsetInfluenceAngle" + i, 50.0 + e);
        driver::setNumber(node, "bulgeDisplacement" + i, bulges ? 0.03 * e : 0.0);
        driver::setNumber(node, "bulgeRadius" + i, 20.0 + 10.0 * e);
    }
    for (std::size_t v = 0; v < base.size(); v += 7) {
        driver::setNumber(node, "it[1].tw[" + std::to_string(v) + "]", (v % 13) / 12.0);
    }
    driver::setNumber(node, "maxDisplacement[4]", 0.2);
}

void BigRig::painted(driver::Node& node, Paint paint, float uniform) const {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> weight(-0.5f, 1.5f);
    for (std::size_t v = 0; v < base.size(); ++v) {
        float w = 1.0f;
        switch (paint) {
        case Paint::None:
            return;
        case Paint::Uniform:
            w = uniform;
            break;
        case Paint::Random:
            w = weight(random);
            break;
        case Paint::ZeroRuns:
            if (v % 11 == 4) continue; // unpainted
            w = (v >= 1000 && v < 5000) || (v >= 20000 && v < 20100) || v % 257 < 9 ? 0.0f
                : v >= 6000 && v < 7000                                             ? 1.0f
                                                                                    : 0.3f + 0.001f * (v % 500);
            break;
        case Paint::NaNs:
            w = v % 97 == 5 ? std::numeric_limits<float>::quiet_NaN() : 0.7f;
            break;
        }
        driver::setNumber(node, "weightList[0].weights[" + std::to_string(v) + "]", w);
    }
}

bool sameBits(const Outcome& a, const Outcome& b) {
    return a.points.size() == b.points.size() &&
           std::memcmp(a.points.data(), b.points.data(), a.points.size() * sizeof(a.points[0])) == 0;
}

TEST(Threads, EveryThreadCountAndThePoolRefusedGiveTheSameBits) {
    BigRig rig;
    const Outcome serial = rig.play(1, false);
    ASSERT_EQ(serial.messages.size(), 2u) << "the first and the third pass measure";
    ASSERT_EQ(serial.maxima.size(), 6u);
    struct Case {
        unsigned int threads;
        bool refused;
    };
    for (const Case c : {Case{2, false}, Case{3, false}, Case{8, false}, Case{0, false}, Case{8, true}}) {
        const Outcome outcome = rig.play(c.threads, c.refused);
        const std::string what = std::to_string(c.threads) + " threads" + (c.refused ? ", pool refused" : "");
        EXPECT_TRUE(sameBits(outcome, serial)) << what;
        EXPECT_EQ(outcome.maxima, serial.maxima) << what; // exact doubles
        EXPECT_EQ(outcome.messages, serial.messages) << what;
        EXPECT_EQ(outcome.mode, serial.mode) << what;
    }
}

// One wide path per test, against the scalar path; a path this CPU cannot run is skipped, saying
// so. Every x86-64 CPU runs SSE2.
class VectorPathRuns : public testing::TestWithParam<VectorPath> {
protected:
    void SetUp() override {
#if defined(__x86_64__) || defined(_M_X64)
        if (GetParam() == kVectorSse2) {
            ASSERT_TRUE(cpuRunsVectorPath(kVectorSse2)) << "every x86-64 CPU runs SSE2";
        }
#endif
        if (!cpuRunsVectorPath(GetParam())) {
            GTEST_SKIP() << "this CPU does not run the " << vectorPathName(GetParam()) << " path";
        }
    }
    void TearDown() override { reloadModule(nullptr); }
};

INSTANTIATE_TEST_SUITE_P(, VectorPathRuns, testing::Values(kVectorSse2, kVectorAvx, kVectorAvx512),
                         [](const testing::TestParamInfo<VectorPath>& info) { return vectorPathName(info.param); });

// The module runs every vector path the CPU offers with the same bits, at every thread count.
TEST_P(VectorPathRuns, EveryThreadCountGivesTheScalarPathsBits) {
    const VectorPath path = GetParam();
    BigRig rig;
    reloadModule("scalar");
    const Outcome reference = rig.play(1, false);
    ASSERT_EQ(reference.messages.size(), 2u);
    for (VectorPath run : {kVectorScalar, path}) {
        reloadModule(vectorPathName(run));
        EXPECT_TRUE(driver::takeMessages().empty()) << "a path the CPU runs is taken without a word";
        for (unsigned int threads : {1u, 3u, 0u}) {
            const Outcome outcome = rig.play(threads, false);
            const std::string what = std::string(vectorPathName(run)) + ", " + std::to_string(threads) + " threads";
            EXPECT_TRUE(sameBits(outcome, reference)) << what;
            EXPECT_EQ(outcome.maxima, reference.maxima) << what; // exact doubles
            EXPECT_EQ(outcome.messages, reference.messages) << what;
            EXPECT_EQ(outcome.mode, reference.mode) << what;
        }
    }
}

// Painted maps too, measured maxima and all.
TEST_P(VectorPathRuns, PaintedMapsGiveTheScalarPathsBitsAtEveryThreadCount) {
    const VectorPath path = GetParam();
    BigRig rig;
    const Paint paints[] = {Paint::Uniform, Paint::Random, Paint::ZeroRuns, Paint::NaNs};
    reloadModule("scalar");
    const Outcome unpainted = rig.play(1, false);
    std::map<Paint, Outcome> references;
    for (Paint paint : paints) {
        references[paint] = rig.play(1, false, paint);
        EXPECT_FALSE(sameBits(references[paint], unpainted)) << static_cast<int>(paint);
        EXPECT_EQ(references[paint].maxima, unpainted.maxima) << "the measurement reads no painted weight";
    }
    reloadModule(vectorPathName(path));
    for (Paint paint : paints) {
        for (unsigned int threads : {1u, 3u, 0u}) {
            const Outcome outcome = rig.play(threads, false, paint);
            const std::string what = std::string(vectorPathName(path)) + ", map " +
                                     std::to_string(static_cast<int>(paint)) + ", " + std::to_string(threads) +
                                     " threads";
            EXPECT_TRUE(sameBits(outcome, references[paint])) << what;
            EXPECT_EQ(outcome.maxima, references[paint].maxima) << what;
            EXPECT_EQ(outcome.messages, references[paint].messages) << what;
        }
    }
}

// Without a bulge, a map of one weight w everywhere is the envelope at w, to the bit.
TEST(Threads, AUniformMapIsTheEnvelopeAtItsWeight) {
    BigRig rig;
    const MMatrix world = axisRotation(0, 0.05) * translation(0.1, 0.0, 0.2);
    for (float w : {0.6f, 0.3f, 1.7f, -0.25f, 1e-3f}) {
        ScopedNode enveloped("enveloped"), painted("painted");
        rig.setUp(*enveloped, false);
        rig.setUp(*painted, false);
        driver::setNumber(*enveloped, "envelope", w);
        rig.painted(*painted, Paint::Uniform, w);
        for (int frame = 0; frame < 2; ++frame) {
            const auto a = driver::deform(*enveloped, rig.mesh, world, rig.members, 0);
            const auto b = driver::deform(*painted, rig.mesh, world, rig.members, 0);
            ASSERT_EQ(a.points.size(), b.points.size());
            EXPECT_EQ(std::memcmp(a.points.data(), b.points.data(), a.points.size() * sizeof(a.points[0])), 0)
                << "weight " << w << ", frame " << frame;
            driver::setNumber(*enveloped, "blink[1]", 1.0);
            driver::setNumber(*painted, "blink[1]", 1.0);
        }
    }
    driver::takeMessages();
}

TEST(VectorPaths, ARequestThatCannotBeTakenFallsBackWithOneWarning) {
    const std::string widest = vectorPathName(widestVectorPath());
    std::vector<std::string> refused = {"avx513", "AVX", ""};
    for (VectorPath path : {kVectorSse2, kVectorAvx, kVectorAvx512}) {
        if (!cpuRunsVectorPath(path)) refused.push_back(vectorPathName(path));
    }
    for (const std::string& value : refused) {
        reloadModule(value.c_str());
        const std::vector<std::string> messages = driver::takeMessages();
        if (value.empty()) {
            EXPECT_TRUE(messages.empty()) << "an empty value is auto";
            continue;
        }
        ASSERT_EQ(messages.size(), 1u) << value;
        EXPECT_EQ(messages[0].rfind("Warning: lidMorph: LIDMORPH_SIMD=\"" + value + "\" ", 0), 0u) << messages[0];
        EXPECT_NE(messages[0].find("running the widest it runs, " + widest + "."), std::string::npos) << messages[0];
    }
    reloadModule(nullptr);
    EXPECT_TRUE(driver::takeMessages().empty());
}

// Nothing promises that the host never evaluates one instance twice at once (a background
// cache fill beside the interactive evaluation): each pass then gives what it gives alone, on
// the same geometry or another, whichever of them has the node's own working storage.
TEST(Threads, TwoPassesOfOneNodeAtOnceEachGiveWhatTheyGiveAlone) {
    BigRig rig;
    for (unsigned int threads : {1u, 4u}) {
        driver::setThreadCount(threads);
        ScopedNode node;
        rig.setUp(*node);
        rig.pass(*node, 0); // measures; from here on the passes only read the node
        rig.pass(*node, 1);
        const std::vector<std::array<float, 3>> alone[2] = {rig.pass(*node, 0).points, rig.pass(*node, 1).points};
        for (int round = 0; round < 8; ++round) {
            const unsigned int other = round % 2;
            driver::DeformResult a, b;
            std::thread one([&] { a = rig.pass(*node, 0); });
            std::thread two([&] { b = rig.pass(*node, other); });
            one.join();
            two.join();
            EXPECT_TRUE(a.status && b.status);
            EXPECT_TRUE(a.points == alone[0]) << threads << " threads, round " << round;
            EXPECT_TRUE(b.points == alone[other]) << threads << " threads, round " << round;
        }
        EXPECT_TRUE(driver::takeMessages().size() == 1u) << "only the first pass measured";
        driver::setThreadCount(0);
    }
}

void emptyRegion(void*, MThreadRootTask*) {}

// The module takes a reference on the host's pool as it loads and gives it back as it unloads,
// so that passes never start or stop the pool: it starts once, at the first region at the new
// thread count, and stays (the host keeps its own reference).
TEST(ThreadPool, StartedOnceForTheModulesLifeHoweverManyPasses) {
    // Running at another count first, so that the passes' count needs one start.
    driver::setThreadCount(3);
    ASSERT_EQ(MThreadPool::init(), MStatus::kSuccess);
    ASSERT_EQ(MThreadPool::newParallelRegion(emptyRegion, nullptr), MStatus::kSuccess);
    MThreadPool::release();
    driver::setThreadCount(4);
    const long startsBefore = driver::threadPoolStarts();
    reloadModule(nullptr);
    EXPECT_EQ(driver::threadPoolReferences(), 1);
    const long regionsBefore = driver::threadPoolRegions();
    {
        // Every vertex moves, so that from the second pass on the pass is split into ranges.
        Points lid;
        for (int i = 0; i < 48; ++i) {
            for (int j = 0; j < 48; ++j) lid.push_back({-0.6 + 0.025 * i, 0.3 + 0.01 * j, 1.0});
        }
        ScopedNode node;
        driver::setMesh(*node, "it[0].i", driver::Mesh::fromPoints(turnedAboutX(lid, 0.4)));
        driver::setNumber(*node, "blend[0]", 1.0);
        const driver::Mesh mesh = driver::Mesh::fromPoints(lid);
        for (int pass = 0; pass < 1000; ++pass) driver::deform(*node, mesh, identity(), std::nullopt, 0);
    }
    // The first pass measured and said so: not a message for the tests after this one.
    driver::takeMessages();
    EXPECT_EQ(driver::threadPoolStarts() - startsBefore, 1);
    EXPECT_GE(driver::threadPoolRegions() - regionsBefore, 999);
    driver::unloadModule(loadedModule());
    loadedModule() = nullptr;
    EXPECT_EQ(driver::threadPoolReferences(), 0);
    driver::setThreadCount(0);
    module();
    EXPECT_EQ(driver::threadPoolReferences(), 1);
}

// The platform may evaluate different nodes at the same time; they share only read-only data.
// On one thread each the pool's own locks cannot hide a race between the two from the checker.
TEST(Threads, TwoNodesDeformedAtOnceEachGiveWhatTheyGiveAlone) {
    BigRig rig;
    const Outcome alone = rig.play(1, false);
    for (unsigned int threads : {1u, 4u}) {
        driver::setThreadCount(threads);
        ScopedNode first("lidMorph1"), second("rig:lidMorph2");
        rig.setUp(*first);
        rig.setUp(*second);
        Outcome a, b;
        std::thread one([&] { a = rig.passes(*first); });
        std::thread two([&] { b = rig.passes(*second); });
        one.join();
        two.join();
        driver::setThreadCount(0);
        EXPECT_TRUE(sameBits(a, alone)) << threads;
        EXPECT_TRUE(sameBits(b, alone)) << threads;
        EXPECT_EQ(a.maxima, alone.maxima);
        EXPECT_EQ(b.maxima, alone.maxima);
        std::vector<std::string> messages = driver::takeMessages();
        std::sort(messages.begin(), messages.end());
        const std::string stored = "] maxDisplacement values have been stored successfully.";
        EXPECT_EQ(messages, (std::vector<std::string>{"[lidMorph1" + stored, "[lidMorph1" + stored,
                                                      "[rig:lidMorph2" + stored, "[rig:lidMorph2" + stored}));
    }
}

// A mesh no pass has held yet, given to two nodes at once, one with a partial set under a
// world matrix and one whole: whichever takes the mesh on as its input, the other copies it, and
// each gives what it gives alone (the thread sanitizer runs the tests named for threads).
TEST(Threads, OneNewMeshGivenToTwoNodesAtOnceEachGiveWhatTheyGiveAlone) {
    std::vector<driver::DeformResult> alone;
    {
        const BigRig reference;
        ScopedNode partial("lidMorph1"), whole("lidMorph2");
        reference.setUp(*partial);
        reference.setUp(*whole);
        alone.push_back(reference.pass(*partial, 0));
        alone.push_back(reference.pass(*whole, 1));
    }
    for (int round = 0; round < 4; ++round) {
        const BigRig rig;
        ScopedNode partial("lidMorph1"), whole("lidMorph2");
        rig.setUp(*partial);
        rig.setUp(*whole);
        driver::DeformResult a, b;
        std::thread one([&] { a = rig.pass(*partial, 0); });
        std::thread two([&] { b = rig.pass(*whole, 1); });
        one.join();
        two.join();
        EXPECT_EQ(a.points, alone[0].points) << round;
        EXPECT_EQ(b.points, alone[1].points) << round;
    }
    driver::takeMessages();
}

} // namespace
