// The attribute interface, checked against the table the node is meant to have.
#include <gtest/gtest.h>

#include <optional>

#include "support/Module.h"

using namespace testing_support;

namespace {

// One row of the table. Rows are filled by position, so the order of these members is the order of
// the columns in kSchema; moving a member means moving its column in every row.
// EveryAttributeAsDeclaredInOrder compares row i with the i-th attribute the module reports.
struct Expected {
    const char* name;
    const char* shortName;
    const char* kind;
    // Depends on kind: the number type of a numeric, "double" for a matrix, "mesh" for a typed
    // attribute, "short" for the enum and an empty string for the compound.
    const char* dataType;
    // Compared exactly. Meshes, matrices and the compound carry 0.0 here, as do the triples and
    // their parts.
    double defaultValue;
    // Presence counts as well as value: bulgeDisplacement has a minimum of 0.0 and no maximum, and
    // would fail if the node declared a maximum.
    std::optional<double> min, max;
    // In the table builder equals array in every row, and no row is both keyable and channelBox:
    // blend is keyable only, followMaxAngle is in the channel box only, maxDisplacement is
    // neither.
    bool array, builder, keyable, channelBox;
    // True on 17 of the 32 rows. The parts of the triples and the children of inputTarget have
    // false, while the triples and inputTarget themselves have true.
    bool affectsOutput;
};

// An empty optional differs from one holding 0.0, so "no minimum" and "minimum 0" stay apart in
// the comparison.
const std::optional<double> none;

// In the order the attributes are added.
const Expected kSchema[] = {
    {"inputMesh", "i", "typed", "mesh", 0.0, none, none, false, false, false, false, false},
    {"inputOppositeMesh", "io", "typed", "mesh", 0.0, none, none, false, false, false, false, false},
    {"inputMatrix", "im", "matrix", "double", 0.0, none, none, false, false, false, false, false},
    {"eyeMatrix", "em", "matrix", "double", 0.0, none, none, false, false, false, false, false},
    {"eyeParentMatrix", "epm", "matrix", "double", 0.0, none, none, false, false, false, false, false},
    {"blend", "b", "numeric", "double", -1000.0, none, none, true, true, true, false, true},
    {"twist", "t", "numeric", "double", -1000.0, none, none, true, true, true, false, true},
    {"offsetIn", "oi", "numeric", "double3", 0.0, none, none, true, true, false, false, true},
    {"offsetInX", "oix", "numeric", "double", 0.0, none, none, false, false, false, false, false},
    {"offsetInY", "oiy", "numeric", "double", 0.0, none, none, false, false, false, false, false},
    {"offsetInZ", "oiz", "numeric", "double", 0.0, none, none, false, false, false, false, false},
    {"offsetMid", "om", "numeric", "double3", 0.0, none, none, true, true, false, false, true},
    {"offsetMidX", "omx", "numeric", "double", 0.0, none, none, false, false, false, false, false},
    {"offsetMidY", "omy", "numeric", "double", 0.0, none, none, false, false, false, false, false},
    {"offsetMidZ", "omz", "numeric", "double", 0.0, none, none, false, false, false, false, false},
    {"offsetOut", "oo", "numeric", "double3", 0.0, none, none, true, true, false, false, true},
    {"offsetOutX", "oox", "numeric", "double", 0.0, none, none, false, false, false, false, false},
    {"offsetOutY", "ooy", "numeric", "double", 0.0, none, none, false, false, false, false, false},
    {"offsetOutZ", "ooz", "numeric", "double", 0.0, none, none, false, false, false, false, false},
    {"blink", "bl", "numeric", "double", -1000.0, 0.0, 1.0, true, true, true, false, true},
    {"blinkBias", "blb", "numeric", "double", -1000.0, 0.0, 1.0, true, true, true, false, true},
    {"follow", "fl", "numeric", "double", -1000.0, 0.0, 1.0, true, true, true, false, true},
    {"followMaxAngle", "fma", "numeric", "double", -1000.0, 0.0, 90.0, true, true, false, true, true},
    {"followOpen", "fo", "numeric", "double", -1000.0, 0.0, 1.0, true, true, false, true, true},
    {"followClose", "fc", "numeric", "double", -1000.0, 0.0, 1.0, true, true, false, true, true},
    {"offsetInfluenceAngle", "oia", "numeric", "double", -1000.0, 0.0, 180.0, true, true, false, true, true},
    {"maxDisplacement", "md", "numeric", "double", -1000.0, none, none, true, true, false, false, true},
    {"bulgeDisplacement", "bd", "numeric", "double", -1000.0, 0.0, none, true, true, false, true, true},
    {"bulgeRadius", "br", "numeric", "double", -1000.0, 0.0, 90.0, true, true, false, true, true},
    {"targetWeights", "tw", "numeric", "float", -1000.0, 0.0, 1.0, true, true, false, false, false},
    {"computeDisplacements", "cs", "enum", "short", 0.0, none, none, false, false, false, true, true},
    {"inputTarget", "it", "compound", "", 0.0, none, none, true, true, false, false, true},
};

} // namespace

TEST(Schema, EveryAttributeAsDeclaredInOrder) {
    const driver::NodeTypeInfo type = driver::moduleNodeTypes(module()).front();
    // Stops the test when an attribute was added or removed: the loop indexes both lists by i, and
    // beyond the shorter one it would read out of bounds.
    ASSERT_EQ(type.attributes.size(), std::size(kSchema));
    for (std::size_t i = 0; i < std::size(kSchema); ++i) {
        const Expected& e = kSchema[i];
        const driver::AttributeInfo& a = type.attributes[i];
        // Names the row in each failure below; the values alone would not tell which attribute
        // differs.
        SCOPED_TRACE(e.name);
        EXPECT_EQ(a.name, e.name);
        EXPECT_EQ(a.shortName, e.shortName);
        EXPECT_EQ(a.kind, e.kind);
        EXPECT_EQ(a.dataType, e.dataType);
        EXPECT_EQ(a.defaultValue, e.defaultValue);
        EXPECT_EQ(a.min, e.min);
        EXPECT_EQ(a.max, e.max);
        EXPECT_EQ(a.array, e.array);
        EXPECT_EQ(a.usesArrayDataBuilder, e.builder);
        EXPECT_EQ(a.keyable, e.keyable);
        EXPECT_EQ(a.channelBox, e.channelBox);
        // Expected of every attribute, so the table has no column for it.
        EXPECT_TRUE(a.readable);
        // The whole list is compared: an attribute that affects a second output fails, and so does
        // a child that declares a dependency of its own.
        EXPECT_EQ(a.affects, e.affectsOutput ? std::vector<std::string>{"outputGeometry"} : std::vector<std::string>{});
    }
}

TEST(Schema, CompoundStructureAndEnumFields) {
    const driver::NodeTypeInfo type = driver::moduleNodeTypes(module()).front();
    // Looks an attribute up by its long name and returns a copy. A name that is not there is
    // recorded as a failure and gives an empty AttributeInfo, so the comparisons that follow fail
    // too but have something valid to read.
    auto find = [&](const std::string& name) {
        for (const auto& a : type.attributes) {
            if (a.name == name) return a;
        }
        // Not FAIL(), which returns without a value and so cannot stand in a lambda that returns
        // an AttributeInfo.
        ADD_FAILURE() << name;
        return driver::AttributeInfo{};
    };
    // The order of the children counts as well. In kSchema the same six stand before inputTarget,
    // targetWeights apart from the other five.
    EXPECT_EQ(find("inputTarget").children,
              (std::vector<std::string>{"inputMesh", "inputOppositeMesh", "inputMatrix", "eyeMatrix", "eyeParentMatrix",
                                        "targetWeights"}));
    // The link is checked from the child's side too.
    EXPECT_EQ(find("inputMesh").parent, "inputTarget");
    EXPECT_EQ(find("offsetMid").children, (std::vector<std::string>{"offsetMidX", "offsetMidY", "offsetMidZ"}));
    // Each label is tied to its number: the default of 0 in kSchema therefore means that a new
    // node starts on "Run".
    EXPECT_EQ(find("computeDisplacements").enumFields,
              (std::vector<std::pair<std::string, short>>{{"Run", 0}, {"Stored", 1}}));
    // Seventeen dependencies, all on the deformed output, in declaration order.
    ASSERT_EQ(type.affects.size(), 17u);
    // These are the rows of kSchema with affectsOutput true, in the same order. A new attribute
    // that drives the output needs a row there, an entry here and both counts of 17 raised.
    const char* order[] = {"blend",           "twist",
                           "offsetIn",        "offsetMid",
                           "offsetOut",       "blink",
                           "blinkBias",       "follow",
                           "followMaxAngle",  "followOpen",
                           "followClose",     "offsetInfluenceAngle",
                           "maxDisplacement", "bulgeDisplacement",
                           "bulgeRadius",     "computeDisplacements",
                           "inputTarget"};
    for (std::size_t i = 0; i < 17; ++i) {
        EXPECT_EQ(type.affects[i].first, order[i]);
        EXPECT_EQ(type.affects[i].second, "outputGeometry");
    }
    // Inherited from the deformer base, not redeclared.
    bool envelope = false;
    // Once found, envelope stays true through the rest of the list. That it is not declared again
    // follows from the exact comparison with kSchema, which has no such row.
    for (const auto& a : type.inherited) envelope = envelope || (a.name == "envelope" && a.shortName == "en");
    EXPECT_TRUE(envelope);
}

TEST(Schema, NewNodeHasNoElementsAndUnsetElementsReadTheirDefaults) {
    ScopedNode node;
    // A sample of the array kinds: a plain number, a triple, the stored maxima and the compound.
    for (const char* array : {"blend", "offsetIn", "maxDisplacement", "inputTarget"}) {
        EXPECT_TRUE(driver::elementIndices(*node, array).empty()) << array;
    }
    // Not an array, so it can be read without creating an element.
    EXPECT_EQ(driver::getNumber(*node, "computeDisplacements"), 0.0);
    for (const char* element : {"blend[3]", "twist[0]", "blink[1]", "followMaxAngle[2]", "maxDisplacement[0]",
                                "bulgeRadius[5]", "it[1].tw[4]"}) {
        // Creates the element without giving it a value, so the read shows the declared default.
        // The indices are sparse on purpose: blend[3] is made while blend[0] to blend[2] do not
        // exist, and it[1].tw[4] lies inside an element of the compound.
        driver::createElement(*node, element);
        EXPECT_EQ(driver::getNumber(*node, element), -1000.0) << element;
    }
    // The triples differ from the numbers above: an element without a value reads as zero offsets,
    // not as -1000.
    driver::createElement(*node, "offsetOut[2]");
    EXPECT_EQ(driver::getTriple(*node, "offsetOut[2]"), MVector(0.0, 0.0, 0.0));
}
