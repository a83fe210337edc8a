// The data block, handles, plugs and geometry as a node sees them during a pass.
#include <gtest/gtest.h>

#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MFnGeometryData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MIntArray.h>
#include <maya/MItGeometry.h>
#include <maya/MPlug.h>
#include <maya/MPxDeformerNode.h>

#include <memory>
#include <optional>
#include <vector>

#include "GeometryIterator.h"
#include "Model.h"
#include "support/Module.h"

using namespace testing_support;
using lidhost::ObjectAccess;

namespace {

// The lookup goes through the registered node type, not a node, so one result serves the blocks of
// different nodes, as in the test that copies an array from a second node.
MObject attribute(const char* name) {
    return ObjectAccess::make(lidhost::Registry::instance().typeByName("lidMorph")->find(name));
}

// Owns one data block of a node from construction to the end of the scope. Declare it after its
// ScopedNode: locals are destroyed in reverse order, so the block is deleted while its node still
// exists.
struct Block {
    explicit Block(driver::Node& node) : block(ObjectAccess::newDataBlock(node.get())) {}
    ~Block() { ObjectAccess::deleteDataBlock(block); }
    MDataBlock* operator->() { return block; }
    // Left public because weightValue takes the block itself by reference, which the arrow
    // operator cannot supply.
    MDataBlock* block;
};

} // namespace

TEST(DataModel, SparseArraysWalkInIndexOrderAndJumpOnlyToPresentElements) {
    ScopedNode node;
    // Set as 7, 2, 4 so that a walk in order of creation would give a different list from the
    // ascending 2, 4, 7 expected below.
    driver::setNumber(*node, "blend[7]", 0.7);
    driver::setNumber(*node, "blend[2]", 0.2);
    // Makes the element without giving it a value, so reading it yields -1000.0, while it still
    // counts as present for elementCount, next and jumpToElement.
    driver::createElement(*node, "blend[4]");
    Block block(*node);
    MArrayDataHandle blend = block->inputArrayValue(attribute("blend"));
    EXPECT_EQ(blend.elementCount(), 3u);
    std::vector<unsigned int> visited;
    std::vector<double> values;
    // A newly opened handle already stands on its first element, so the body runs before next;
    // testing next first would skip index 2. This form needs at least one element.
    do {
        visited.push_back(blend.elementIndex());
        values.push_back(blend.inputValue().asDouble());
    } while (blend.next());
    EXPECT_EQ(visited, (std::vector<unsigned int>{2, 4, 7}));
    EXPECT_EQ(values, (std::vector<double>{0.2, -1000.0, 0.7}));
    // Index 5 lies between the present 4 and 7, so a jump that settled for a neighbour would show
    // here.
    EXPECT_EQ(blend.jumpToElement(5), MStatus::kInvalidParameter);
    EXPECT_EQ(blend.jumpToElement(4), MStatus::kSuccess);
    EXPECT_EQ(blend.inputValue().asDouble(), -1000.0);
    // Writing through a handle stays on the node.
    blend.inputValue().set(0.4);
    EXPECT_EQ(driver::getNumber(*node, "blend[4]"), 0.4);
}

// A handle walks an array a step per element; an element added meanwhile is walked too, and
// one removed from under it is not read: the walk goes on after its index.
TEST(DataModel, AWalkSeesElementsAddedAndRemovedUnderIt) {
    ScopedNode node;
    for (unsigned int i : {2u, 4u, 6u, 8u}) driver::setNumber(*node, "blend[" + std::to_string(i) + "]", 0.1 * i);
    Block block(*node);
    MArrayDataHandle blend = block->inputArrayValue(attribute("blend"));
    // Taken while the handle stands on index 2 and before any change, so the end of the test can
    // tell a separate position from a shared one.
    MArrayDataHandle copy = blend;
    ASSERT_EQ(blend.elementIndex(), 2u);
    driver::setNumber(*node, "blend[3]", 0.3); // added after the current element
    ASSERT_TRUE(blend.next());
    EXPECT_EQ(blend.elementIndex(), 3u);
    EXPECT_EQ(blend.inputValue().asDouble(), 0.3);
    ASSERT_TRUE(blend.next());
    ASSERT_EQ(blend.elementIndex(), 4u);
    EXPECT_TRUE(driver::removeElement(*node, "blend[4]"));
    MStatus status;
    // The index is still reported as 4 after the removal, and only the status tells that the
    // element is gone. A caller that ignores the status cannot notice it.
    EXPECT_EQ(blend.elementIndex(&status), 4u);
    EXPECT_FALSE(status) << "the element it stood on is gone";
    blend.inputValue(&status);
    EXPECT_FALSE(status);
    // The walk resumes at the first present index above 4, which is 6; nothing is skipped although
    // the array has shrunk.
    ASSERT_TRUE(blend.next());
    EXPECT_EQ(blend.elementIndex(), 6u);
    // Written as the same product that was stored: in double precision 0.1 * 6 is not equal to the
    // literal 0.6, and the comparison is exact.
    EXPECT_EQ(blend.inputValue().asDouble(), 0.1 * 6);
    // A copy keeps its own place.
    EXPECT_EQ(copy.elementIndex(), 2u);
    // Index 3 did not exist when the copy was made, so reaching it shows that the copy shares the
    // live array and keeps only its position apart.
    ASSERT_TRUE(copy.next());
    EXPECT_EQ(copy.elementIndex(), 3u);
}

// Where it lands after a jump, and what it walks when the array changes under it but keeps its
// count (one element gone, another come) or is replaced whole.
TEST(DataModel, AWalkGoesOnFromJumpsAndThroughChangesThatKeepTheCount) {
    ScopedNode node;
    for (unsigned int i : {2u, 4u, 6u, 8u}) driver::setNumber(*node, "blend[" + std::to_string(i) + "]", 0.1 * i);
    Block block(*node);
    MArrayDataHandle blend = block->inputArrayValue(attribute("blend"));
    ASSERT_EQ(blend.jumpToElement(4), MStatus::kSuccess);
    ASSERT_TRUE(blend.next());
    EXPECT_EQ(blend.elementIndex(), 6u);
    // This jump counts positions, unlike jumpToElement, which takes the element's index: position
    // 0 is the element with index 2.
    ASSERT_EQ(blend.jumpToArrayElement(0), MStatus::kSuccess);
    EXPECT_EQ(blend.elementIndex(), 2u);
    // Turns 2, 4, 6, 8 into 2, 5, 6, 8. The count is four before and after, so a walk that looked
    // only at the count would miss the change.
    EXPECT_TRUE(driver::removeElement(*node, "blend[4]"));
    driver::setNumber(*node, "blend[5]", 0.5);
    std::vector<unsigned int> visited;
    std::vector<double> values;
    // The handle stands on index 2, which was checked above, so here next comes first and the walk
    // collects just what follows: 5, 6, 8.
    while (blend.next()) {
        visited.push_back(blend.elementIndex());
        values.push_back(blend.inputValue().asDouble());
    }
    EXPECT_EQ(visited, (std::vector<unsigned int>{5, 6, 8}));
    EXPECT_EQ(values, (std::vector<double>{0.5, 0.1 * 6, 0.1 * 8}));
    // The array made anew with as many elements: a handle opened before reads what is there now.
    MArrayDataHandle held = block->inputArrayValue(attribute("blend"));
    ASSERT_TRUE(held.next());
    ASSERT_EQ(held.elementIndex(), 5u);
    // A plain data handle on the whole array rather than on one element, so that copy can replace
    // all its contents at once.
    MDataHandle array = block->inputValue(attribute("blend"));
    ScopedNode other("lidMorph2");
    for (unsigned int i : {1u, 3u, 5u, 7u}) driver::setNumber(*other, "blend[" + std::to_string(i) + "]", 0.01 * i);
    Block otherBlock(*other);
    ASSERT_TRUE(array.copy(otherBlock->inputValue(attribute("blend"))));
    // The array now holds 1, 3, 5, 7 and the handle last stood on index 5. The next greater index
    // is 7. Going by position would give 5 again, since 5 was second before and is third now, and
    // stale contents would give 6.
    ASSERT_TRUE(held.next());
    EXPECT_EQ(held.elementIndex(), 7u);
    EXPECT_EQ(held.inputValue().asDouble(), 0.01 * 7);
    EXPECT_FALSE(held.next());
}

TEST(DataModel, PlugWriteIsSeenByAHandleOpenedEarlier) {
    ScopedNode node;
    Block block(*node);
    MArrayDataHandle md = block->inputArrayValue(attribute("maxDisplacement"));
    // The handle opens on an empty array without failing; it has no current element until the plug
    // write below makes one.
    EXPECT_EQ(md.elementCount(), 0u);
    EXPECT_FALSE(md.jumpToElement(3));
    MPlug plug(node->userNode()->thisMObject(), attribute("maxDisplacement"));
    EXPECT_TRUE(plug.elementByLogicalIndex(3).setValue(-1.0));
    ASSERT_EQ(md.jumpToElement(3), MStatus::kSuccess);
    EXPECT_EQ(md.inputValue().asDouble(), -1.0);
    EXPECT_EQ(md.elementCount(), 1u);
    // Hard limits refuse a plug value without clamping.
    MPlug radius(node->userNode()->thisMObject(), attribute("bulgeRadius"));
    // The refused write must leave no trace: the read below, through the short name, gives -1000.0
    // and not 120 or a limit.
    EXPECT_FALSE(radius.elementByLogicalIndex(1).setValue(120.0));
    EXPECT_EQ(driver::getNumber(*node, "br[1]"), -1000.0);
}

TEST(DataModel, CompoundElementsHoldChildrenAndNestedArrays) {
    ScopedNode node;
    // Short names reach the same attributes as the long ones. This makes inputTarget[1] with a
    // weight but no mesh, and the next call makes inputTarget[3] with a mesh but no weight.
    driver::setNumber(*node, "it[1].tw[3]", 0.25);
    driver::setMesh(*node, "inputTarget[3].inputMesh", driver::Mesh::fromPoints({{0, 0, 0}}));
    driver::setTriple(*node, "offsetIn[0]", MVector(1, 2, 3));
    // Overwrites one child of the triple just set, so the parent must read back as (1, 5, 3):
    // parent and children are one value.
    driver::setNumber(*node, "offsetIn[0].offsetInY", 5.0);
    Block block(*node);
    MArrayDataHandle targets = block->inputArrayValue(attribute("inputTarget"));
    ASSERT_EQ(targets.elementCount(), 2u);
    MDataHandle first = targets.inputValue();
    // Element 1 exists only through its weight. Its unset children still answer: the mesh with an
    // invalid type and a null object, the matrix with the identity.
    EXPECT_EQ(first.child(attribute("inputMesh")).type(), MFnData::kInvalid);
    EXPECT_TRUE(first.child(attribute("inputMesh")).asMesh().isNull());
    EXPECT_EQ(first.child(attribute("eyeMatrix")).asMatrix(), MMatrix());
    MArrayDataHandle weights(first.child(attribute("targetWeights")));
    ASSERT_TRUE(weights.jumpToElement(3));
    // Read as float here, while blend is read as double: the accessor has to match the attribute's
    // own type. The value 0.25 is exact in both.
    EXPECT_EQ(weights.inputValue().asFloat(), 0.25f);
    EXPECT_FALSE(weights.jumpToElement(0));
    ASSERT_TRUE(targets.next());
    EXPECT_EQ(targets.inputValue().child(attribute("inputMesh")).type(), MFnData::kMesh);
    MArrayDataHandle offsets = block->inputArrayValue(attribute("offsetIn"));
    EXPECT_EQ(offsets.inputValue().asVector(), MVector(1, 5, 3));
}

// Painted weights as a deformer reads them: per geometry, per vertex id, unclamped; an element
// that is absent, or present without a value, is full strength.
TEST(DataModel, DeformerWeightsReadOneWhereNothingIsPainted) {
    ScopedNode node;
    MPxDeformerNode* deformer = dynamic_cast<MPxDeformerNode*>(node->userNode());
    // Fatal on purpose, since the loop below calls weightValue through this pointer.
    ASSERT_NE(deformer, nullptr);
    driver::setNumber(*node, "weightList[0].weights[12]", 0.5);
    driver::setNumber(*node, "wl[0].w[3]", 1.75);
    driver::setNumber(*node, "wl[0].w[4]", -0.25);
    // A painted zero must stay zero and not be taken for an unset weight; vertex 6 below, made
    // without a value, is the contrast and reads 1.
    driver::setNumber(*node, "wl[0].w[5]", 0.0);
    driver::createElement(*node, "wl[0].w[6]");
    driver::setNumber(*node, "wl[2].w[12]", 0.125);
    Block block(*node);
    struct Case {
        unsigned int geometry, vertex;
        float weight;
    };
    // Geometry 1 falls in the gap between the stored 0 and 2, and 9 lies past the end; both read 1
    // rather than a neighbour's weights. The painted numbers are exact in float, so equality is a
    // fair test.
    for (const Case c :
         {Case{0, 12, 0.5f}, Case{0, 3, 1.75f}, Case{0, 4, -0.25f}, Case{0, 5, 0.0f}, Case{0, 6, 1.0f},
          Case{0, 7, 1.0f}, Case{1, 12, 1.0f}, Case{2, 12, 0.125f}, Case{2, 3, 1.0f}, Case{9, 0, 1.0f}}) {
        EXPECT_EQ(deformer->weightValue(*block.block, c.geometry, c.vertex), c.weight)
            << "geometry " << c.geometry << ", vertex " << c.vertex;
    }
}

TEST(DataModel, MeshesStoreSinglePrecisionAndIteratorsVisitMembersById) {
    const driver::Mesh mesh =
        driver::Mesh::fromPoints({{0.1, 0.2, 0.3}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}});
    // Works on a copy of the mesh's data, because the test adds a group to it and moves a point.
    lidhost::Ref<lidhost::MeshData> data(new lidhost::MeshData(*mesh.data()));
    // Given out of order so that the iterator's ascending 1, 3, 5 cannot come from the order of
    // entry.
    data->groups[1] = {5, 1, 3};
    MObject object = ObjectAccess::make(data.get());
    MFnMesh fn(object);
    MPoint p;
    ASSERT_TRUE(fn.getPoint(0, p));
    // The double 0.1 went through float on its way into the mesh, so it comes back as 0.1f
    // widened, which differs from 0.1.
    EXPECT_EQ(p.x, static_cast<double>(0.1f));
    // Six points have ids 0 to 5, so 6 is the first one out of range.
    EXPECT_EQ(fn.getPoint(6, p), MStatus::kInvalidParameter);

    lidhost::Value value;
    value.mesh = data;
    // Puts a handle over a local value with no node behind it. The handle is given the value's
    // address, so the value has to outlive it.
    MDataHandle handle = ObjectAccess::dataHandle(&value, nullptr);
    // Restricts the iterator to group 1; the false asks for write access, which setAllPositions
    // needs further down.
    MItGeometry it(handle, 1u, false);
    std::vector<int> ids;
    for (; !it.isDone(); it.next()) ids.push_back(it.index());
    EXPECT_EQ(ids, (std::vector<int>{1, 3, 5}));
    it.reset();
    EXPECT_EQ(it.index(), 1);
    MPointArray points;
    ASSERT_TRUE(it.allPositions(points));
    ASSERT_EQ(points.length(), 3u);
    // Positions are packed by member, not by vertex id: slots 0, 1, 2 are vertices 1, 3, 5, so
    // slot 2 holds (5, 5, 5).
    EXPECT_EQ(points[2], MPoint(5, 5, 5));
    points[0] = MPoint(0.7, 0.0, 0.0);
    ASSERT_TRUE(it.setAllPositions(points));
    // Slot 0 was written back to vertex 1, and the mesh function set sees it because both work on
    // the same data.
    ASSERT_TRUE(fn.getPoint(1, p));
    EXPECT_EQ(p.x, static_cast<double>(0.7f));
    EXPECT_EQ(it.allPositions(points, MSpace::kWorld), MStatus::kInvalidParameter);
}

TEST(DataModel, MismatchedAccessorIsCountedNotObeyed) {
    ScopedNode node;
    Block block(*node);
    // The count runs on across tests, so only the difference is compared.
    const int before = driver::accessorMismatches();
    // Keeps what the mismatched read writes to stderr out of the test output; the capture must be
    // ended by GetCapturedStderr before the test returns.
    testing::internal::CaptureStderr();
    MDataHandle envelope = block->inputValue(attribute("envelope"));
    EXPECT_EQ(envelope.asFloat(), 1.0f);
    // The envelope is a float holding 1, yet asking for a double gives 0 instead of a converted 1.
    // Of the two reads only this one counts, hence before + 1.
    EXPECT_EQ(envelope.asDouble(), 0.0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(driver::accessorMismatches(), before + 1);
}

// The deformer's set as geometry data carries it: a whole mesh as a complete component, which
// lists no ids, a partial set as the ids it holds (ascending, each once).
TEST(DataModel, ADeformersSetIsItsGeometrysGroupCompleteForAWholeMesh) {
    const driver::Mesh mesh = driver::Mesh::fromPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    struct Case {
        std::optional<std::vector<int>> members;
        bool complete;
        std::vector<int> listed;
        int count;
    };
    // No member list stands for the whole mesh of five points. The list 4, 1, 1, 2 must come out
    // sorted and without the repeat, so its count is 3, not 4.
    for (const Case& c : {Case{std::nullopt, true, {}, 5}, Case{std::vector<int>{4, 1, 1, 2}, false, {1, 2, 4}, 3}}) {
        SCOPED_TRACE(c.complete ? "whole mesh" : "members 4 1 1 2");
        ScopedNode node;
        driver::setInputGeometry(*node, mesh, MMatrix(), c.members, 0);
        MPlug input = MPlug(node->userNode()->thisMObject(), MPxDeformerNode::input).elementByLogicalIndex(0);
        MObject data;
        ASSERT_TRUE(input.child(MPxDeformerNode::inputGeom).getValue(data));
        // If the read below gave nothing, -1 would become a huge unsigned id, and the group check
        // would stop the test.
        int groupId = -1;
        input.child(MPxDeformerNode::groupId).getValue(groupId);
        MFnGeometryData geometry(data);
        ASSERT_TRUE(geometry.hasObjectGroup(static_cast<unsigned int>(groupId)));
        MObject component = geometry.objectGroupComponent(static_cast<unsigned int>(groupId));
        MFnSingleIndexedComponent members(component);
        EXPECT_EQ(members.isComplete(), c.complete);
        EXPECT_EQ(members.elementCount(), c.count);
        int completeCount = -1;
        // On a partial set the call fails but still writes its output: the count goes from -1 to
        // 0.
        EXPECT_EQ(members.getCompleteData(completeCount), c.complete ? MStatus::kSuccess : MStatus::kFailure);
        EXPECT_EQ(completeCount, c.complete ? 5 : 0);
        MIntArray listed;
        // Succeeds for a complete component too, with an empty list although elementCount is 5.
        // Code that reads the ids must ask isComplete first, or it would take a whole mesh for an
        // empty set.
        ASSERT_TRUE(members.getElements(listed));
        std::vector<int> ids;
        for (unsigned int i = 0; i < listed.length(); ++i) ids.push_back(listed[i]);
        EXPECT_EQ(ids, c.listed);
    }
}
