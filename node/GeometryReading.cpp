#include "node/GeometryReading.h"

#include <cstddef>

#include <maya/MArrayDataHandle.h>
#include <maya/MDataHandle.h>
#include <maya/MFnGeometryData.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MPxDeformerNode.h>
#include <maya/MStatus.h>

MeshPoints readMeshPoints(const MFnMesh& mesh) {
    MStatus status;
    MeshPoints points;
    points.xyz = mesh.getRawPoints(&status);
    points.count = mesh.numVertices();
    if (!status || points.xyz == NULL || points.count < 0) {
        points.xyz = NULL;
        points.count = 0;
    }
    return points;
}

SetMembers readSetMembers(MObject& geometry, int groupId, MIntArray& listed) {
    MStatus status;
    MFnGeometryData geometryFn(geometry, &status);
    if (!status || groupId < 0 || !geometryFn.hasObjectGroup(static_cast<unsigned int>(groupId))) {
        return kNoSuchGroup;
    }
    MObject component = geometryFn.objectGroupComponent(static_cast<unsigned int>(groupId), &status);
    MFnSingleIndexedComponent componentFn(component, &status);
    if (!status) {
        return kNoSuchGroup;
    }
    // A complete component need not list its elements.
    if (componentFn.isComplete()) {
        return kWholeMesh;
    }
    if (!componentFn.getElements(listed)) {
        return kNoSuchGroup;
    }
    return kListedIds;
}

namespace {

// The geometry the pass deforms, as it came in, and the group id of the deformer's set on it:
// the base class read both before the pass and copied the geometry, its groups with it, to
// the output the iterator walks; reading them through output handles evaluates nothing.
bool deformedGeometry(MDataBlock& block, unsigned int multiIndex, MObject& geometry, int& groupId) {
    MArrayDataHandle inputs = block.outputArrayValue(MPxDeformerNode::input);
    if (!inputs.jumpToElement(multiIndex)) {
        return false;
    }
    MDataHandle input = inputs.outputValue();
    groupId = input.child(MPxDeformerNode::groupId).asInt();
    MDataHandle inputGeometry = input.child(MPxDeformerNode::inputGeom);
    geometry = inputGeometry.data();
    return !geometry.isNull();
}

// The set's ids as the iterator visits them, when its group says which they are.
bool takeSetIds(MDataBlock& block, unsigned int multiIndex, unsigned int count, std::vector<int>& ids,
                MIntArray& listed, int& largest) {
    MObject geometry;
    int groupId = -1;
    if (!deformedGeometry(block, multiIndex, geometry, groupId)) {
        return false;
    }
    MFnMesh meshFn(geometry);
    const int vertexCount = meshFn.numVertices();
    const SetMembers members = readSetMembers(geometry, groupId, listed);
    if (members == kWholeMesh) {
        if (vertexCount < 0 || static_cast<unsigned int>(vertexCount) != count) {
            return false;
        }
        ids.resize(count);
        for (unsigned int i = 0; i < count; ++i) {
            ids[i] = static_cast<int>(i);
        }
        largest = static_cast<int>(count) - 1;
        return true;
    }
    if (members != kListedIds || listed.length() != count) {
        return false;
    }
    // Only ids in the iterator's own order, each once and within the mesh, are its visits.
    ids.resize(count);
    int previous = -1;
    unsigned int ascending = 0;
    for (unsigned int i = 0; i < count; ++i) {
        const int id = listed[i];
        ascending += static_cast<unsigned int>(id > previous);
        previous = id;
        ids[i] = id;
    }
    if (ascending != count || (count > 0 && previous >= vertexCount)) {
        return false;
    }
    largest = count > 0 ? previous : -1;
    return true;
}

} // namespace

int readIterationIds(MDataBlock& block, unsigned int multiIndex, MItGeometry& iter, unsigned int count,
                     std::vector<int>& ids, MIntArray& listed, bool* consecutive) {
    int largest = -1;
    if (!takeSetIds(block, multiIndex, count, ids, listed, largest)) {
        return walkIterationIds(iter, count, ids, consecutive);
    }
    if (consecutive != NULL) {
        // Ascending and distinct: consecutive exactly when they span no more than their count.
        *consecutive = count == 0 || static_cast<unsigned int>(largest - ids[0]) + 1u == count;
    }
    return largest;
}

int walkIterationIds(MItGeometry& iter, unsigned int count, std::vector<int>& ids, bool* consecutive) {
    ids.resize(count);
    int largest = -1;
    // Counted in the walk: how many ids follow their predecessor by one.
    unsigned int following = 0;
    unsigned int expected = 0;
    // count is the number of positions this iteration gave, so isDone need not be asked for
    // every vertex.
    for (unsigned int i = 0; i < count; ++i, iter.next()) {
        const int id = iter.index();
        ids[i] = id;
        following += static_cast<unsigned int>(i > 0 && static_cast<unsigned int>(id) == expected);
        expected = static_cast<unsigned int>(id) + 1u;
        if (id > largest) {
            largest = id;
        }
    }
    iter.reset();
    if (consecutive != NULL) {
        *consecutive = following + 1 >= count;
    }
    return largest;
}
