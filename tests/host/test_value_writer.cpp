// One writer behind setAttr, MPlug::setValue and MDataHandle::set: the same value meets the
// same checks on every route, but for the platform's own difference (a node's writes into
// its data block are not held to hard limits).
#include <gtest/gtest.h>

#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MPlug.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "Model.h"
#include "support/Module.h"

using namespace testing_support;
using lidhost::ObjectAccess;

namespace {

// The lidMorph type must be registered by then; each call here comes while a ScopedNode is alive.
MObject attribute(const char* name) {
    return ObjectAccess::make(lidhost::Registry::instance().typeByName("lidMorph")->find(name));
}

using Steps = std::vector<std::pair<const char*, int>>; // attribute, logical index or -1

// Walks down from the node: the first step makes a plug on the node itself, each later one takes a
// child of the plug so far, and an index of 0 or more then picks an element. For it[0].tw[0] that
// is inputTarget, its element 0, targetWeights, its element 0. No steps give a null plug.
MPlug plugFor(driver::Node& node, const Steps& steps) {
    MPlug plug;
    for (std::size_t s = 0; s < steps.size(); ++s) {
        MObject a = attribute(steps[s].first);
        plug = s == 0 ? MPlug(node.userNode()->thisMObject(), a) : plug.child(a);
        if (steps[s].second >= 0) plug = plug.elementByLogicalIndex(static_cast<unsigned int>(steps[s].second));
    }
    return plug;
}

// plug and steps must name the same place: the MPlug and MDataHandle routes write by steps, but
// every result is read back by plug.
struct WriteCase {
    const char* name;
    const char* plug; // as setAttr names it
    Steps steps;      // the same plug, step by step
    double value;
    // Only hard limits part the routes: 2.0 for blink is refused by the first two and stored by
    // the handle, while a fraction for an int is refused by all three.
    bool bySetAttr, byPlug, byHandle; // stored, or refused and the value unchanged
};

// clang-format off
const WriteCase kCases[] = {
    {"WithinLimits", "blink[1]", {{"blink", 1}}, 0.5, true, true, true},
    {"BeyondLimits", "blink[1]", {{"blink", 1}}, 2.0, false, false, true},
    {"BeyondAFloatsLimits", "it[0].tw[0]", {{"inputTarget", 0}, {"targetWeights", 0}}, 1.5, false, false, true},
    {"EnumField", "computeDisplacements", {{"computeDisplacements", -1}}, 1.0, true, true, true},
    {"UnknownEnumField", "computeDisplacements", {{"computeDisplacements", -1}}, 5.0, false, false, false},
    {"FractionForAnEnum", "computeDisplacements", {{"computeDisplacements", -1}}, 0.5, false, false, false},
    {"FractionForAnInt", "input[0].groupId", {{"input", 0}, {"groupId", -1}}, 1.5, false, false, false},
    {"BeyondAnInt", "input[0].groupId", {{"input", 0}, {"groupId", -1}}, 3e9, false, false, false},
    {"NaNForAnInt", "input[0].groupId", {{"input", 0}, {"groupId", -1}}, std::nan(""), false, false, false},
    {"WholeNumberForAnInt", "input[0].groupId", {{"input", 0}, {"groupId", -1}}, -7.0, true, true, true},
    {"ComponentOfATriple", "offsetIn[0].offsetInY", {{"offsetIn", 0}, {"offsetInY", -1}}, 7.0, true, true, true},
};
// clang-format on

class ValueWriter : public testing::TestWithParam<WriteCase> {};

// Makes the elements on the plug's path exist, so that every route finds them.
void makeElements(driver::Node& node, const WriteCase& c) {
    // Grows step by step, so a parent element is made before what lies in it: inputTarget[0]
    // first, then inputTarget[0].targetWeights[0]. A step without an index only lengthens the
    // path.
    std::string path;
    for (const auto& [name, index] : c.steps) {
        path += (path.empty() ? "" : ".") + std::string(name);
        if (index >= 0) {
            path += "[" + std::to_string(index) + "]";
            driver::createElement(node, path);
        }
    }
}

// One reader for all three routes, so that a difference can only come from the writing.
double stored(driver::Node& node, const WriteCase& c) { return driver::getNumber(node, c.plug); }

// NaN compares unequal to itself, so two NaNs are matched explicitly.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// What the attribute holds after writing `value`: a float attribute rounds it.
double asStored(const WriteCase& c, double value) {
    // The float attribute is recognised by the spelling "tw[" in the case's plug; a case that
    // wrote targetWeights[ instead would be compared unrounded.
    return std::string(c.plug).find("tw[") != std::string::npos ? static_cast<float>(value) : value;
}

} // namespace

// Each route gets a node of its own, so a value stored by one cannot pass for the result of the
// next. A refused write must leave what was read before it.
TEST_P(ValueWriter, EveryRouteChecksTheSameWay) {
    const WriteCase& c = GetParam();
    {
        SCOPED_TRACE("setAttr");
        ScopedNode node;
        makeElements(*node, c);
        const double before = stored(*node, c);
        bool refused = false;
        try {
            driver::setNumber(*node, c.plug, c.value);
        } catch (const driver::Error&) {
            refused = true;
        }
        EXPECT_EQ(!refused, c.bySetAttr);
        EXPECT_TRUE(same(stored(*node, c), c.bySetAttr ? asStored(c, c.value) : before));
    }
    {
        SCOPED_TRACE("MPlug::setValue");
        ScopedNode node;
        makeElements(*node, c);
        const double before = stored(*node, c);
        MPlug plug = plugFor(*node, c.steps);
        ASSERT_FALSE(plug.isNull());
        // The value goes in as a double whatever the attribute's type, so the conversion to an int
        // or an enum is checked behind this call.
        const MStatus status = plug.setValue(c.value);
        EXPECT_EQ(status == MStatus::kSuccess, c.byPlug);
        if (!c.byPlug) {
            EXPECT_EQ(status, MStatus::kInvalidParameter);
        }
        EXPECT_TRUE(same(stored(*node, c), c.byPlug ? asStored(c, c.value) : before));
    }
    {
        SCOPED_TRACE("MDataHandle::set");
        ScopedNode node;
        makeElements(*node, c);
        const double before = stored(*node, c);
        // The block belongs to this test and is given back through deleteDataBlock below.
        MDataBlock* block = ObjectAccess::newDataBlock(node->get());
        MDataHandle handle;
        for (std::size_t s = 0; s < c.steps.size(); ++s) {
            const auto& [name, index] = c.steps[s];
            if (index >= 0) {
                // An array step needs an array handle, from the block at the top level and from
                // the parent's handle further down.
                MArrayDataHandle array =
                    s == 0 ? block->inputArrayValue(attribute(name)) : MArrayDataHandle(handle.child(attribute(name)));
                // Takes the logical index, and relies on makeElements having made that element.
                ASSERT_TRUE(array.jumpToElement(static_cast<unsigned int>(index)));
                handle = array.inputValue();
            } else {
                handle = s == 0 ? block->inputValue(attribute(name)) : handle.child(attribute(name));
            }
        }
        // The counter runs on across cases, so only its growth over this one set has a meaning.
        const int mismatches = driver::accessorMismatches();
        // set is not asked for a status here; whatever it prints to stderr is caught and dropped,
        // and a refusal is judged by the counter and the stored value.
        testing::internal::CaptureStderr();
        handle.set(c.value);
        testing::internal::GetCapturedStderr();
        // The block goes before the value is read back, so the check sees what the node itself
        // holds. The handle must not be used after this.
        ObjectAccess::deleteDataBlock(block);
        EXPECT_TRUE(same(stored(*node, c), c.byHandle ? asStored(c, c.value) : before));
        if (!c.byHandle) {
            EXPECT_GT(driver::accessorMismatches(), mismatches) << "a refused set is counted";
        }
    }
}

// The case name ends up in the test's name, so each must be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(Writes, ValueWriter, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

// A triple and its three children are one storage: what is written through either is read through
// the other.
TEST(ValueWriter, TripleComponentsAreCheckedAsTheirChildren) {
    ScopedNode node;
    driver::setTriple(*node, "offsetIn[0]", MVector(1, 2, 3));
    EXPECT_EQ(driver::getTriple(*node, "offsetIn[0]"), MVector(1, 2, 3));
    EXPECT_EQ(driver::getNumber(*node, "offsetIn[0].offsetInZ"), 3.0);
    MDataBlock* block = ObjectAccess::newDataBlock(node->get());
    MArrayDataHandle offsets = block->inputArrayValue(attribute("offsetIn"));
    ASSERT_TRUE(offsets.jumpToElement(0));
    offsets.inputValue().set(4.0, 5.0, 6.0);
    // Only x is replaced. The y and z of the set before it must survive, which gives (9, 5, 6)
    // from (4, 5, 6).
    offsets.inputValue().child(attribute("offsetInX")).set(9.0);
    ObjectAccess::deleteDataBlock(block);
    EXPECT_EQ(driver::getTriple(*node, "offsetIn[0]"), MVector(9, 5, 6));
}

// Two nodes evaluated at once copy MObjects of the same attributes and meshes on two threads.
TEST(ObjectReferences, CountsHoldUnderCopiesOnTwoThreads) {
    // Reports its own deletion. The flag is held by reference and lies outside the object, so it
    // can still be read once the object is gone.
    struct Watched : lidhost::Object {
        explicit Watched(std::atomic<bool>& gone) : gone(gone) {}
        ~Watched() override { gone = true; }
        MFn::Type apiType() const override { return MFn::kBase; }
        const char* apiTypeStr() const override { return "kBase"; }
        std::atomic<bool>& gone;
    };
    std::atomic<bool> gone{false};
    // From here the MObjects own the Watched: nothing else deletes it.
    MObject held = ObjectAccess::make(new Watched(gone));
    const auto copyMany = [&held] {
        // Each pass takes two more references and drops both, so with two threads the count moves
        // between 1 and 5. An update that was not atomic could be lost: a lost increment deletes
        // too early, a lost decrement leaves the object alive at the end.
        for (int i = 0; i < 500000; ++i) {
            MObject copy(held);
            MObject another;
            another = copy;
        }
    };
    std::thread first(copyMany), second(copyMany);
    first.join();
    second.join();
    // Both threads have been joined, so held is the only reference left.
    EXPECT_FALSE(gone) << "deleted while still held";
    // Assigning an empty MObject drops that last reference.
    held = MObject();
    EXPECT_TRUE(gone) << "the last release deletes";
}
