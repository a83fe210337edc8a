// The GPU override against the CPU pass, on the host's OpenCL device (pocl in CI): every point
// within 2e-6 of the CPU's (relative beyond 1), every message, mode and maxDisplacement the same,
// on the example and gallery scenes and on generated rigs; and when the node goes to the CPU.
#include "scene/Evaluation.h"
#include "scene/Module.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace driver = lidhost::driver;
namespace fs = std::filesystem;

const fs::path kSource = LIDMORPH_SOURCE_DIR;
const double kAgreement = 2e-6;

// The largest difference over every point compared, for the README's figure.
double largest = 0.0;

class DeviceAgreement : public testing::Test {
protected:
    static void SetUpTestSuite() {
        driver::setMessageEcho(false);
        module = new scene::LoadedModule(LIDMORPH_MODULE_PATH);
        driver::setDeviceNoticeHandler([](const std::string& text) { notices.push_back(text); });
    }
    static void TearDownTestSuite() {
        std::printf("largest difference seen so far: %.3g\n", largest);
        driver::setDeviceEvaluation(false);
        delete module;
        module = nullptr;
    }
    void SetUp() override {
        if (!driver::openCLDevice().present) GTEST_SKIP() << "no OpenCL device: " << driver::openCLDevice().problem;
        notices.clear();
    }
    static scene::LoadedModule* module;
    static std::vector<std::string> notices;
};
scene::LoadedModule* DeviceAgreement::module = nullptr;
std::vector<std::string> DeviceAgreement::notices;

// What one frame of a run reports, and whether the device ran it.
struct Frame {
    std::vector<std::string> messages;
    int mode = 0;
    std::vector<std::pair<unsigned int, double>> maxima;
    std::vector<std::vector<std::array<float, 3>>> points;
};

// The largest difference of a point's coordinates, relative beyond 1; NaN against NaN agrees.
double difference(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0.0 : INFINITY;
    return std::fabs(static_cast<double>(a) - b) / std::max(1.0, std::fabs(static_cast<double>(a)));
}

void expectAgreement(const std::vector<Frame>& cpu, const std::vector<Frame>& device, const std::string& what) {
    ASSERT_EQ(cpu.size(), device.size()) << what;
    for (std::size_t f = 0; f < cpu.size(); ++f) {
        EXPECT_EQ(cpu[f].messages, device[f].messages) << what << " frame " << f + 1;
        EXPECT_EQ(cpu[f].mode, device[f].mode) << what << " frame " << f + 1;
        EXPECT_EQ(cpu[f].maxima, device[f].maxima) << what << " frame " << f + 1;
        ASSERT_EQ(cpu[f].points.size(), device[f].points.size()) << what;
        for (std::size_t g = 0; g < cpu[f].points.size(); ++g) {
            const auto& a = cpu[f].points[g];
            const auto& b = device[f].points[g];
            ASSERT_EQ(a.size(), b.size()) << what;
            for (std::size_t v = 0; v < a.size(); ++v) {
                for (int c = 0; c < 3; ++c) {
                    const double d = difference(a[v][c], b[v][c]);
                    largest = std::max(largest, d);
                    ASSERT_LE(d, kAgreement) << what << " frame " << f + 1 << " geometry " << g << " vertex " << v
                                             << " coordinate " << c << ": cpu " << a[v][c] << ", device " << b[v][c];
                }
            }
        }
    }
}

// A scene file played whole on the CPU pass or with the evaluator on; counts the device passes.
std::vector<Frame> playFile(const fs::path& file, bool onDevice, long* devicePasses) {
    scene::ScopedNode check(scene::kNodeType, "lidMorphCheck");
    const scene::Scene scene = scene::readScene(file.string(), check.get());
    scene::ScopedNode node(scene::kNodeType, scene.name);
    driver::setDeviceEvaluation(onDevice);
    driver::resetDeviceTimes();
    std::vector<Frame> frames;
    scene::PlayOptions options;
    options.onFrame = [&](scene::FrameResult&& result) {
        Frame frame;
        frame.messages = result.messages;
        frame.mode = result.computeDisplacements;
        frame.maxima = result.maxDisplacement;
        frame.points = std::move(result.points);
        frames.push_back(std::move(frame));
    };
    scene::playScene(scene, node.get(), options);
    if (devicePasses != nullptr) *devicePasses = driver::deviceTimes().passes;
    driver::setDeviceEvaluation(false);
    return frames;
}

std::vector<fs::path> sceneFiles() {
    std::vector<fs::path> files = {kSource / "examples/inline/scene.json", kSource / "examples/demo/scene.json"};
    for (const auto& entry : fs::directory_iterator(kSource / "examples/gallery")) {
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(DeviceAgreement, EveryExampleAndGallerySceneAgreesWithTheCpuPass) {
    const std::vector<fs::path> files = sceneFiles();
    ASSERT_GE(files.size(), 10u);
    long onDeviceSomewhere = 0;
    for (const fs::path& file : files) {
        long devicePasses = 0;
        const std::vector<Frame> cpu = playFile(file, false, nullptr);
        const std::vector<Frame> device = playFile(file, true, &devicePasses);
        expectAgreement(cpu, device, file.filename().string());
        onDeviceSomewhere += devicePasses > 0 ? 1 : 0;
    }
    // "Run" goes to the CPU for the pass that measures; the rest of each scene plays on the device.
    EXPECT_EQ(onDeviceSomewhere, static_cast<long>(files.size()));
}

// ---- Generated rigs

// What a generated rig has.
struct Features {
    const char* name;
    bool follow, offsets, opposite, bulges, painted, members, blink;
    bool second; // a second geometry: the same lid moved in the world, its own members and weights
    unsigned int seed;
};

// A lid patch on a sphere about the eye: rows from the brow down to the equator, jittered.
std::vector<std::array<double, 3>> lidPatch(std::mt19937& random, int columns, int rows) {
    std::uniform_real_distribution<double> jitter(-0.01, 0.01);
    std::vector<std::array<double, 3>> points;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const double across = -1.0 + 2.0 * c / (columns - 1), down = 0.9 * r / (rows - 1);
            const double x = 0.8 * across, y = 0.7 - down;
            const double z = std::sqrt(std::max(0.05, 1.2 - x * x - y * y));
            points.push_back({x + jitter(random), y + jitter(random), z + jitter(random)});
        }
    }
    return points;
}

// The patch turned about X by angle (radians), with noise: a closing lid's target.
driver::Mesh turned(const std::vector<std::array<double, 3>>& points, double angle, std::mt19937& random) {
    std::uniform_real_distribution<double> noise(-0.002, 0.002);
    std::vector<std::array<double, 3>> out;
    for (const auto& p : points) {
        const double y = p[1] * std::cos(angle) - p[2] * std::sin(angle);
        const double z = p[1] * std::sin(angle) + p[2] * std::cos(angle);
        out.push_back({p[0] + noise(random), y + noise(random), z + noise(random)});
    }
    return driver::Mesh::fromPoints(out);
}

MMatrix rotationX(double angle, double tx, double ty, double tz) {
    MMatrix m;
    m.matrix[1][1] = std::cos(angle);
    m.matrix[1][2] = std::sin(angle);
    m.matrix[2][1] = -std::sin(angle);
    m.matrix[2][2] = std::cos(angle);
    m.matrix[3][0] = tx;
    m.matrix[3][1] = ty;
    m.matrix[3][2] = tz;
    return m;
}

// Plays a generated rig for a few frames: "Run" first, then values that move every frame.
std::vector<Frame> playGenerated(const Features& features, bool onDevice, long* devicePasses) {
    std::mt19937 random(features.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto patch = lidPatch(random, 24, 16);
    const driver::Mesh base = driver::Mesh::fromPoints(patch);
    const int vertexCount = base.vertexCount();
    const unsigned int elements = 2 + static_cast<unsigned int>(random() % 5);

    scene::ScopedNode scoped(scene::kNodeType, std::string("gen_") + features.name);
    driver::Node& node = scoped.get();
    driver::setDeviceEvaluation(onDevice);
    driver::resetDeviceTimes();
    driver::takeMessages();
    for (unsigned int e = 0; e < elements; ++e) {
        const std::string it = "inputTarget[" + std::to_string(e) + "]";
        driver::setMesh(node, it + ".inputMesh", turned(patch, (e % 2 == 0 ? -0.6 : 0.5) * unit(random), random));
        if (features.opposite && e % 2 == 1) {
            driver::setMesh(node, it + ".inputOppositeMesh", turned(patch, 0.3 * unit(random), random));
        }
        driver::setMatrix(node, it + ".inputMatrix", rotationX(0.1 * (unit(random) - 0.5), 0.0, 0.02, 0.0));
        if (features.bulges && e % 2 == 1) {
            driver::setNumber(node, "bulgeDisplacement[" + std::to_string(e) + "]", 0.05 + 0.1 * unit(random));
            driver::setNumber(node, "bulgeRadius[" + std::to_string(e) + "]", 20.0 + 40.0 * unit(random));
            for (int v = 0; v < vertexCount; v += 3) {
                driver::setNumber(node, it + ".targetWeights[" + std::to_string(v) + "]", unit(random));
            }
        }
    }
    if (features.painted) {
        driver::ElementValues weights;
        for (int v = 0; v < vertexCount; ++v) {
            const double w = unit(random);
            weights.emplace_back(v, w < 0.2 ? 0.0 : (w > 0.8 ? 1.0 : w));
        }
        driver::setElements(node, "weightList[0].weights", weights);
        if (features.second) {
            for (auto& weight : weights) weight.second = weight.second ? 1.0 - *weight.second : 0.5;
            driver::setElements(node, "weightList[1].weights", weights);
        }
    }
    std::optional<std::vector<int>> members;
    if (features.members) {
        members.emplace();
        for (int v = 0; v < vertexCount; ++v) {
            if (unit(random) < 0.6) members->push_back(v);
        }
    }
    std::optional<std::vector<int>> secondMembers;
    if (features.second && features.members) {
        secondMembers.emplace();
        for (int v = vertexCount / 3; v < vertexCount; ++v) secondMembers->push_back(v);
    }
    const MMatrix secondWorld = rotationX(0.2, 0.5, -0.3, 0.1);
    driver::setNumber(node, "computeDisplacements", 0.0);

    std::vector<Frame> frames;
    const int frameCount = 5;
    for (int f = 0; f < frameCount; ++f) {
        for (unsigned int e = 0; e < elements; ++e) {
            const std::string i = "[" + std::to_string(e) + "]";
            driver::setNumber(node, "blend" + i, 1.2 * unit(random) - 0.1);
            driver::setNumber(node, "twist" + i, 0.4 * (unit(random) - 0.5));
            if (features.offsets) {
                driver::setTriple(node, "offsetIn" + i, MVector(0.3 * unit(random), 0.2 * unit(random), 0.05));
                driver::setTriple(node, "offsetMid" + i, MVector(-0.2 * unit(random), 0.1, 0.02 * unit(random)));
                driver::setTriple(node, "offsetOut" + i, MVector(0.1, -0.3 * unit(random), -0.03));
                driver::setNumber(node, "offsetInfluenceAngle" + i, 30.0 + 120.0 * unit(random));
            }
            if (features.blink) {
                driver::setNumber(node, "blink" + i, unit(random));
                driver::setNumber(node, "blinkBias" + i, unit(random));
            }
            if (features.follow) {
                driver::setNumber(node, "follow" + i, unit(random));
                driver::setNumber(node, "followMaxAngle" + i, 20.0 + 60.0 * unit(random));
                driver::setNumber(node, "followOpen" + i, unit(random));
                driver::setNumber(node, "followClose" + i, unit(random));
                driver::setMatrix(node, "inputTarget" + i + ".eyeMatrix",
                                  rotationX(0.6 * (unit(random) - 0.5), 0, 0, 0));
            }
        }
        driver::setNumber(node, "envelope", f == frameCount - 1 ? 0.7 : 1.0);
        const driver::DeformResult pass = driver::deform(node, base, MMatrix(), members, 0);
        Frame frame;
        frame.points.push_back(pass.points);
        if (features.second) {
            frame.points.push_back(driver::deform(node, base, secondWorld, secondMembers, 1).points);
        }
        frame.messages = driver::takeMessages();
        frame.mode = static_cast<int>(driver::getNumber(node, "computeDisplacements"));
        frame.maxima = driver::getElements(node, "maxDisplacement");
        frames.push_back(std::move(frame));
    }
    if (devicePasses != nullptr) *devicePasses = driver::deviceTimes().passes;
    driver::setDeviceEvaluation(false);
    return frames;
}

class GeneratedRigs : public DeviceAgreement, public testing::WithParamInterface<Features> {};

const Features kRigs[] = {
    // name        follow offsets opposite bulges painted members blink second seed
    {"pairs", false, false, false, false, false, false, false, false, 1},
    {"follow", true, false, false, false, false, false, true, false, 2},
    {"offsets", false, true, false, false, false, false, false, false, 3},
    {"opposite", false, false, true, false, false, false, true, false, 4},
    {"bulges", false, false, false, true, false, false, false, false, 5},
    {"painted", false, true, false, true, true, false, false, false, 6},
    {"members", true, false, false, false, false, true, false, false, 7},
    {"two_geometries", false, true, false, true, true, true, false, true, 10},
    {"everything", true, true, true, true, true, true, true, true, 8},
    {"everything_again", true, true, true, true, true, true, true, false, 9},
};

INSTANTIATE_TEST_SUITE_P(, GeneratedRigs, testing::ValuesIn(kRigs),
                         [](const testing::TestParamInfo<Features>& info) { return std::string(info.param.name); });

TEST_P(GeneratedRigs, AgreeWithTheCpuPassAndRunOnTheDeviceOnceMeasured) {
    long devicePasses = 0;
    const std::vector<Frame> cpu = playGenerated(GetParam(), false, nullptr);
    const std::vector<Frame> device = playGenerated(GetParam(), true, &devicePasses);
    expectAgreement(cpu, device, GetParam().name);
    // The first pass measures ("Run") on the CPU; every later one runs on the device.
    EXPECT_EQ(devicePasses, GetParam().second ? 9 : 4);
    // Said once, however many passes it held for.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("computeDisplacements is \"Run\""), std::string::npos) << notices[0];
}

// ---- When the node stays on the CPU

// A small lid whose one target, at blend 0.5, turns it by angle, or is the lid itself (moving nothing).
struct SmallLid {
    SmallLid(unsigned int seed, const char* name, std::optional<double> angle)
        : random(seed), patch(lidPatch(random, 8, 6)), base(driver::Mesh::fromPoints(patch)),
          target(angle ? turned(patch, *angle, random) : base), scoped(scene::kNodeType, name) {
        driver::setMesh(node(), "inputTarget[0].inputMesh", target);
        driver::setNumber(node(), "blend[0]", 0.5);
    }
    driver::Node& node() { return scoped.get(); }
    driver::DeformResult pass() { return driver::deform(node(), base, MMatrix(), std::nullopt, 0); }

    std::mt19937 random;
    std::vector<std::array<double, 3>> patch;
    driver::Mesh base, target;
    scene::ScopedNode scoped;
};

TEST_F(DeviceAgreement, ATargetThatMovesNothingKeepsTheNodeOnTheCpuSaidOnce) {
    // Its maximum measures -1, which every pass measures and stores again.
    SmallLid lid(11, "stillLids", std::nullopt);
    driver::setDeviceEvaluation(true);
    for (int pass = 0; pass < 3; ++pass) EXPECT_FALSE(lid.pass().onDevice) << pass;
    EXPECT_EQ(driver::getNumber(lid.node(), "maxDisplacement[0]"), -1.0);
    ASSERT_EQ(notices.size(), 2u); // "Run" first, then the stored -1
    EXPECT_NE(notices[1].find("negative"), std::string::npos) << notices[1];
    driver::setDeviceEvaluation(false);
}

TEST_F(DeviceAgreement, ARigMeasuredByTheCommandRunsOnTheDeviceFromItsFirstPass) {
    SmallLid lid(13, "measuredLids", -0.5);
    driver::setInputGeometry(lid.node(), lid.base, MMatrix(), std::nullopt, 0);
    driver::executeCommand("lidMorphMeasure", {"measuredLids"});
    driver::takeMessages();
    driver::setDeviceEvaluation(true);
    EXPECT_TRUE(lid.pass().onDevice);
    EXPECT_TRUE(driver::takeMessages().empty());
    // An envelope of 0 passes the geometry through on the device, as the CPU pass returns at once.
    driver::setNumber(lid.node(), "envelope", 0.0);
    const driver::DeformResult still = lid.pass();
    EXPECT_TRUE(still.onDevice);
    EXPECT_EQ(still.points, lid.base.points());
    // So does a geometry without points.
    driver::setNumber(lid.node(), "envelope", 1.0);
    const driver::DeformResult empty = driver::deform(lid.node(), driver::Mesh(), MMatrix(), std::nullopt, 0);
    EXPECT_TRUE(empty.onDevice);
    EXPECT_TRUE(empty.points.empty());
    EXPECT_TRUE(notices.empty());
    driver::setDeviceEvaluation(false);
}

// The override keeps the target meshes on the device while inputTarget is unchanged: a target
// re-sculpted between passes (same vertex count, its maximum kept) must reach the kernel, as it
// does for an override that has just been made.
TEST_F(DeviceAgreement, ATargetReplacedBetweenPassesIsTheOneTheDevicePassUses) {
    SmallLid lid(14, "resculptedLids", -0.5);
    driver::setInputGeometry(lid.node(), lid.base, MMatrix(), std::nullopt, 0);
    driver::executeCommand("lidMorphMeasure", {"resculptedLids"});
    driver::takeMessages();
    const double maximum = driver::getNumber(lid.node(), "maxDisplacement[0]");
    driver::setDeviceEvaluation(true);
    ASSERT_TRUE(lid.pass().onDevice);
    // The eye turns every pass, as a follow rig's does; the target and opposite meshes change
    // in turn, and a negative blend reads the opposite.
    const std::string meshes[] = {"inputTarget[0].inputMesh", "inputTarget[0].inputOppositeMesh"};
    std::optional<driver::Mesh> current[] = {lid.target, std::nullopt};
    for (int step = 0; step < 6; ++step) {
        const double angle = -0.6 + 0.2 * step, blend = step % 2 == 0 ? 0.5 : -0.5;
        const driver::Mesh mesh = turned(lid.patch, angle, lid.random);
        const MMatrix eye = rotationX(0.05 * step, 0.0, 0.0, 0.0);
        driver::setMesh(lid.node(), meshes[step / 2 % 2], mesh);
        current[step / 2 % 2] = mesh;
        driver::setMatrix(lid.node(), "inputTarget[0].eyeMatrix", eye);
        driver::setNumber(lid.node(), "blend[0]", blend);
        const driver::DeformResult kept = lid.pass();
        scene::ScopedNode fresh(scene::kNodeType, "freshLids");
        for (int m = 0; m < 2; ++m) {
            if (current[m]) driver::setMesh(fresh.get(), meshes[m], *current[m]);
        }
        driver::setMatrix(fresh.get(), "inputTarget[0].eyeMatrix", eye);
        driver::setNumber(fresh.get(), "blend[0]", blend);
        driver::setNumber(fresh.get(), "maxDisplacement[0]", maximum);
        driver::setNumber(fresh.get(), "computeDisplacements", 1.0);
        const driver::DeformResult made = driver::deform(fresh.get(), lid.base, MMatrix(), std::nullopt, 0);
        ASSERT_TRUE(kept.onDevice && made.onDevice);
        EXPECT_EQ(kept.points, made.points) << "step " << step;
    }
    driver::setDeviceEvaluation(false);
}

TEST_F(DeviceAgreement, ANewTargetWithoutItsMaximumFailsTheDevicePassAndTheCpuMeasuresIt) {
    SmallLid lid(12, "growingLids", -0.5);
    driver::setDeviceEvaluation(true);
    EXPECT_FALSE(lid.pass().onDevice); // "Run"
    EXPECT_TRUE(lid.pass().onDevice);
    // No conditional attribute changes: the override itself finds the element to measure.
    driver::setMesh(lid.node(), "inputTarget[1].inputMesh", turned(lid.patch, 0.4, lid.random));
    driver::takeMessages();
    EXPECT_FALSE(lid.pass().onDevice);
    EXPECT_EQ(driver::takeMessages().size(), 1u); // the CPU pass stored the new maximum, and said so
    EXPECT_TRUE(lid.pass().onDevice);
    driver::setDeviceEvaluation(false);
}

// The override reads the node's kept painted weights, which the node reads again only when the
// host tells it they changed: in its dependency graph at once, under its evaluation manager
// through the node's preEvaluation before the next evaluation, the device's included.
TEST_F(DeviceAgreement, PaintedWeightsChangedBetweenDevicePassesReachTheKernelInEitherEvaluationMode) {
    const driver::EvaluationMode modes[] = {driver::EvaluationMode::DependencyGraph,
                                            driver::EvaluationMode::EvaluationManager};
    for (const driver::EvaluationMode mode : modes) {
        const bool manager = mode == driver::EvaluationMode::EvaluationManager;
        SmallLid lid(15, "paintedLids", -0.5);
        driver::setInputGeometry(lid.node(), lid.base, MMatrix(), std::nullopt, 0);
        driver::executeCommand("lidMorphMeasure", {"paintedLids"});
        driver::takeMessages();
        const double maximum = driver::getNumber(lid.node(), "maxDisplacement[0]");
        driver::setEvaluationMode(mode);
        driver::setDeviceEvaluation(true);
        ASSERT_TRUE(lid.pass().onDevice);
        const int vertexCount = static_cast<int>(lid.base.points().size());
        for (int step = 0; step < 4; ++step) {
            for (int v = step; v < vertexCount; v += 4) {
                driver::setNumber(lid.node(), "weightList[0].weights[" + std::to_string(v) + "]", 0.2 * step + 0.1);
            }
            const driver::DeformResult kept = lid.pass();
            ASSERT_TRUE(kept.onDevice) << manager;
            driver::setDeviceEvaluation(false);
            scene::ScopedNode fresh(scene::kNodeType, "freshPaintedLids");
            driver::setMesh(fresh.get(), "inputTarget[0].inputMesh", lid.target);
            driver::setNumber(fresh.get(), "blend[0]", 0.5);
            driver::setNumber(fresh.get(), "maxDisplacement[0]", maximum);
            driver::setNumber(fresh.get(), "computeDisplacements", 1.0);
            driver::ElementValues weights;
            for (const auto& [id, weight] : driver::getElements(lid.node(), "weightList[0].weights")) {
                weights.emplace_back(id, weight);
            }
            driver::setElements(fresh.get(), "weightList[0].weights", weights);
            const driver::DeformResult cpu = driver::deform(fresh.get(), lid.base, MMatrix(), std::nullopt, 0);
            driver::setDeviceEvaluation(true);
            ASSERT_EQ(kept.points.size(), cpu.points.size());
            for (std::size_t v = 0; v < cpu.points.size(); ++v) {
                for (int c = 0; c < 3; ++c) {
                    EXPECT_LE(difference(cpu.points[v][c], kept.points[v][c]), kAgreement)
                        << (manager ? "evaluation manager" : "dependency graph") << ", step " << step << ", vertex "
                        << v;
                }
            }
        }
        driver::setDeviceEvaluation(false);
        driver::setEvaluationMode(driver::EvaluationMode::DependencyGraph);
    }
}

} // namespace
