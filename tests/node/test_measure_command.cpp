// lidMorphMeasure: the measurement a pass makes on "Run", made by an undoable command from the
// node's input geometry outside any pass, with the same bits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "shaping/VectorPath.h"
#include "support/Matrices.h"
#include "support/Module.h"

using namespace testing_support;

namespace {

const std::string kStored = "] maxDisplacement values have been stored successfully.";

std::map<unsigned int, double> maxima(const driver::Node& node) {
    std::map<unsigned int, double> values;
    for (unsigned int index : driver::elementIndices(node, "maxDisplacement")) {
        values[index] = driver::getNumber(node, "maxDisplacement[" + std::to_string(index) + "]");
    }
    return values;
}

// A lid with targets of every kind a measurement meets: one that moves every vertex, one that
// moves some under a frame of its own, one shorter than the lid, one that moves nothing, an
// element without a mesh; the geometry under a world matrix, with a member set with gaps.
struct Rig {
    Points base;
    driver::Mesh mesh;
    std::vector<int> members;
    MMatrix world = axisRotation(0, 0.05) * translation(0.1, -0.2, 0.3);

    Rig() {
        for (int i = 0; i < 24; ++i) {
            for (int j = 0; j < 24; ++j) {
                const double across = -0.8 + 0.07 * i, sweep = -0.1 + 0.05 * j;
                base.push_back(
                    {std::sin(across), std::cos(across) * std::sin(sweep), std::cos(across) * std::cos(sweep)});
            }
        }
        mesh = driver::Mesh::fromPoints(base);
        for (int v = 0; v < static_cast<int>(base.size()); ++v) {
            if (v % 5 != 2) members.push_back(v);
        }
    }

    void setUp(driver::Node& node) const {
        Points some = turnedAboutX(base, 0.6);
        for (std::size_t v = 0; v < some.size(); v += 3) some[v] = base[v];
        driver::setMesh(node, "it[0].i", driver::Mesh::fromPoints(turnedAboutX(base, -0.5)));
        driver::setMesh(node, "it[1].i", driver::Mesh::fromPoints(some));
        driver::setMatrix(node, "it[1].im", axisRotation(0, 0.1) * translation(0.0, 0.05, -0.02));
        const Points closer = turnedAboutX(base, 0.3);
        driver::setMesh(node, "it[2].i", driver::Mesh::fromPoints(Points(closer.begin(), closer.begin() + 100)));
        driver::setMesh(node, "it[4].i", mesh);                    // moves nothing: -1
        driver::setMatrix(node, "it[3].em", axisRotation(0, 0.2)); // no mesh: not measured
        for (unsigned int e : {0u, 1u, 2u, 4u}) driver::setNumber(node, "blend[" + std::to_string(e) + "]", 0.5);
    }

    driver::DeformResult pass(driver::Node& node, bool withMembers, unsigned int multi = 0) const {
        return driver::deform(node, mesh, withMembers ? world : MMatrix(),
                              withMembers ? std::optional<std::vector<int>>(members) : std::nullopt, multi);
    }

    // The geometry on the node's input without a measurement: a pass that returns at once.
    void evaluateWithoutMeasuring(driver::Node& node, bool withMembers, unsigned int multi = 0) const {
        driver::setNumber(node, "envelope", 0.0);
        pass(node, withMembers, multi);
        driver::setNumber(node, "envelope", 1.0);
    }
};

bool sameBits(const std::vector<std::array<float, 3>>& a, const std::vector<std::array<float, 3>>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0;
}

class MeasureCommand : public ::testing::Test {
protected:
    void SetUp() override {
        module();
        driver::flushUndoQueue();
        driver::takeMessages();
    }
    void TearDown() override { driver::select({}); }
};

} // namespace

// Whatever geometry the node last had, with or without a member set and a world matrix, on
// the first or a later geometry: the command stores exactly what "Run" stores, the next passes
// give the same bits, and the message shows once.
TEST_F(MeasureCommand, StoresWhatThePassMeasuresBitForBit) {
    const Rig rig;
    struct Case {
        bool withMembers;
        unsigned int geometry;
    };
    for (const Case c : {Case{false, 0}, Case{true, 0}, Case{true, 1}}) {
        SCOPED_TRACE(std::string(c.withMembers ? "members and world matrix" : "every vertex") + ", geometry " +
                     std::to_string(c.geometry));
        ScopedNode byPass("byPass"), byCommand("byCommand");
        rig.setUp(*byPass);
        rig.setUp(*byCommand);
        const int writesBefore = driver::inputWritesInPasses();
        const driver::DeformResult measuredInPass = rig.pass(*byPass, c.withMembers, c.geometry);
        EXPECT_GT(driver::inputWritesInPasses(), writesBefore) << "\"Run\" writes the node's inputs in its pass";
        const std::map<unsigned int, double> expected = maxima(*byPass);
        ASSERT_EQ(expected.size(), 4u);
        EXPECT_EQ(expected.at(4), -1.0);
        driver::takeMessages();

        rig.evaluateWithoutMeasuring(*byCommand, c.withMembers, c.geometry);
        std::vector<std::string> args = {"byCommand"};
        if (c.geometry != 0) args = {"-geometry", std::to_string(c.geometry), "byCommand"};
        const std::vector<std::string> result = driver::executeCommand("lidMorphMeasure", args);
        EXPECT_EQ(maxima(*byCommand), expected); // exact doubles
        EXPECT_EQ(result.size(), 4u);
        EXPECT_EQ(driver::getNumber(*byCommand, "computeDisplacements"), 1.0);
        EXPECT_EQ(driver::takeMessages(), std::vector<std::string>{"[byCommand" + kStored});

        const int writesAfterRun = driver::inputWritesInPasses();
        EXPECT_TRUE(sameBits(rig.pass(*byCommand, c.withMembers, c.geometry).points, measuredInPass.points));
        EXPECT_TRUE(driver::takeMessages().empty()) << "stored values are used as they are";
        // Measured by the command, a pass writes nothing but the -1 of the target that moves
        // nothing, which every pass measures again.
        EXPECT_EQ(driver::inputWritesInPasses(), writesAfterRun + 1);
    }
}

// Undo puts back every value the command changed, an element it made goes again, and redo
// stores the same values once more; a new command ends what could be redone.
TEST_F(MeasureCommand, UndoRestoresAndRedoStoresAgain) {
    const Rig rig;
    ScopedNode node("lids");
    rig.setUp(*node);
    rig.evaluateWithoutMeasuring(*node, true);
    driver::setNumber(*node, "maxDisplacement[0]", 0.2);
    const std::map<unsigned int, double> before = maxima(*node);

    driver::executeCommand("lidMorphMeasure", {"-index", "1", "-i", "0", "-index", "1", "lids"});
    const std::map<unsigned int, double> measured = maxima(*node);
    ASSERT_EQ(measured.size(), 2u);
    EXPECT_NE(measured.at(0), 0.2);
    EXPECT_EQ(driver::getNumber(*node, "computeDisplacements"), 1.0);
    EXPECT_EQ(driver::takeMessages().size(), 1u) << "once, however many elements";

    ASSERT_TRUE(driver::undo());
    EXPECT_EQ(maxima(*node), before);
    EXPECT_FALSE(driver::exists(*node, "maxDisplacement[1]"));
    EXPECT_EQ(driver::getNumber(*node, "computeDisplacements"), 0.0);
    EXPECT_FALSE(driver::undo());

    ASSERT_TRUE(driver::redo());
    EXPECT_EQ(maxima(*node), measured);
    EXPECT_EQ(driver::getNumber(*node, "computeDisplacements"), 1.0);
    EXPECT_FALSE(driver::redo());
    ASSERT_TRUE(driver::undo());

    driver::select({*node});
    driver::executeCommand("lidMorphMeasure", {"-index", "2"}); // the selected node
    EXPECT_EQ(maxima(*node).size(), 2u);
    EXPECT_FALSE(driver::redo()) << "the new command ended the redo";
    ASSERT_TRUE(driver::undo());
    EXPECT_EQ(maxima(*node), before);
    EXPECT_EQ(driver::accessorMismatches(), 0);
}

// Undone, a measurement of an element the node never had leaves it to be measured again where
// "Run" measures it, in "Stored" mode too, whether the undo removes the element or leaves it
// reading the attribute's default (the platform promises neither): never a left-over 0 taken
// as the stored maximum.
TEST_F(MeasureCommand, UndoOfAFreshElementLeavesItMeasuredAgain) {
    const Rig rig;
    ScopedNode byRun("byRun");
    rig.setUp(*byRun);
    const driver::DeformResult run = rig.pass(*byRun, true);
    const std::map<unsigned int, double> measuredByRun = maxima(*byRun);
    ASSERT_GT(measuredByRun.at(1), 0.0);

    struct Reading {
        const char* name;
        bool keepsMadeElements;
    };
    for (const Reading reading :
         {Reading{"undo removes the element", false}, Reading{"undo leaves it at its default", true}}) {
        SCOPED_TRACE(reading.name);
        struct Restore {
            ~Restore() { driver::setUndoKeepsMadeElements(false); }
        } restore;
        driver::setUndoKeepsMadeElements(reading.keepsMadeElements);
        ScopedNode node("lids");
        rig.setUp(*node);
        rig.evaluateWithoutMeasuring(*node, true);
        // "Stored", every element measured but 1, which the next command measures first.
        driver::executeCommand("lidMorphMeasure", {"-index", "0", "-index", "2", "-index", "4", "lids"});
        driver::executeCommand("lidMorphMeasure", {"-index", "1", "lids"});
        ASSERT_EQ(maxima(*node).at(1), measuredByRun.at(1));
        ASSERT_TRUE(driver::undo());
        EXPECT_EQ(driver::getNumber(*node, "computeDisplacements"), 1.0);
        if (driver::exists(*node, "maxDisplacement[1]")) {
            EXPECT_LT(driver::getNumber(*node, "maxDisplacement[1]"), 0.0) << "left to be measured again";
        }
        driver::takeMessages();

        const driver::DeformResult after = rig.pass(*node, true);
        EXPECT_EQ(maxima(*node), measuredByRun);
        EXPECT_TRUE(sameBits(after.points, run.points));
        ASSERT_TRUE(driver::undo()); // the first command
        EXPECT_FALSE(driver::undo());
    }
}

// -vectorPath answers with the path the module chose as it loaded, whatever the environment
// says now, changes nothing and queues nothing; it takes no node and no other flag.
TEST_F(MeasureCommand, VectorPathIsTheModulesChoiceAtLoad) {
    struct Reload {
        const char* simd;
        std::string expected;
    };
    for (const Reload& r : {Reload{"scalar", "scalar"}, Reload{nullptr, vectorPathName(widestVectorPath())}}) {
        SCOPED_TRACE(r.simd ? r.simd : "LIDMORPH_SIMD unset");
        reloadModule(r.simd);
        ::setenv("LIDMORPH_SIMD", "sse2", 1); // after the load: not what the module runs
        EXPECT_EQ(driver::executeCommand("lidMorphMeasure", {"-vectorPath"}), std::vector<std::string>{r.expected});
        EXPECT_EQ(driver::executeCommand("lidMorphMeasure", {"-vp"}), std::vector<std::string>{r.expected});
        ::unsetenv("LIDMORPH_SIMD");
        EXPECT_FALSE(driver::undo());
    }
    const Rig rig;
    ScopedNode node("lids");
    rig.setUp(*node);
    rig.evaluateWithoutMeasuring(*node, false);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-vectorPath", "lids"}, std::vector<std::string>{"-vp", "-index", "0"},
          std::vector<std::string>{"-vp", "-geometry", "0"}}) {
        EXPECT_THROW(driver::executeCommand("lidMorphMeasure", args), driver::Error);
        EXPECT_TRUE(maxima(*node).empty());
    }
    EXPECT_NE(driver::takeMessages().back().find("-vectorPath takes no node"), std::string::npos);
    EXPECT_FALSE(driver::undo());
}

// Every refusal names what is wrong, changes nothing and queues nothing.
TEST_F(MeasureCommand, RefusalsChangeNothing) {
    const Rig rig;
    ScopedNode node("lids"), fresh("fresh"), twin("twin"), twinToo("twin");
    rig.setUp(*node);
    rig.setUp(*fresh);
    rig.evaluateWithoutMeasuring(*node, false);
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{}, "at least 1"},                                    // nothing named, nothing selected
        {{"nobody"}, "No object matches name: nobody"},        //
        {{"twin"}, "More than one object matches name: twin"}, //
        {{"lids", "fresh"}, "at most 1"},                      //
        {{"-weights", "lids"}, "Invalid flag: -weights"},      //
        {{"-index", "x", "lids"}, "\"x\" is not an integer"},  //
        {{"-index"}, "-index needs an integer"},               //
        {{"-index", "-1", "lids"}, "-index -1 is not"},        //
        {{"-geometry", "0", "-g", "1", "lids"}, "only once"},  //
        {{"-index", "3", "lids"}, "lids.inputTarget[3] holds no target mesh"},
        {{"-index", "9", "lids"}, "lids.inputTarget[9] holds no target mesh"},
        {{"-geometry", "2", "lids"}, "lids has no input geometry 2"},
        {{"fresh"}, "fresh has no input geometry 0"}, // never evaluated
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& arg : c.args) joined += " " + arg;
        SCOPED_TRACE("lidMorphMeasure" + joined);
        try {
            driver::executeCommand("lidMorphMeasure", c.args);
            ADD_FAILURE() << "accepted";
        } catch (const driver::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        EXPECT_TRUE(maxima(*node).empty());
        EXPECT_EQ(driver::getNumber(*node, "computeDisplacements"), 0.0);
        EXPECT_FALSE(driver::undo());
    }
    EXPECT_THROW(driver::executeCommand("lidMorphMeasures", {"lids"}), driver::Error);
    // The platform's strings end at a NUL: "lids\0x" must not reach the node named "lids".
    EXPECT_THROW(driver::executeCommand("lidMorphMeasure", {std::string("lids\0x", 6)}), driver::Error);
    EXPECT_TRUE(maxima(*node).empty());
}
