// Function sets on data read from plugs: geometry data with its matrix and groups, matrix
// data, and dependency nodes.
#include "Model.h"
#include "Status.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MFnGeometryData.h>
#include <maya/MFnMatrixData.h>

using lidhost::MatrixData;
using lidhost::MeshData;
using lidhost::ObjectAccess;
using lidhost::setStatus;

// ---- MFnGeometryData

MFnGeometryData::MFnGeometryData() {}
// The status is that of setObject, so a caller can test the constructor instead of binding in a
// second step.
MFnGeometryData::MFnGeometryData(MObject& object, MStatus* ReturnStatus) {
    setStatus(ReturnStatus, setObject(object).statusCode());
}
MFnGeometryData::~MFnGeometryData() {}
MFn::Type MFnGeometryData::type() const { return MFn::kGeometryData; }
// Decided by the object's actual data type, the same cast that the methods below repeat on the
// bound object.
bool MFnGeometryData::accepts(const MObject& object) const { return ObjectAccess::as<MeshData>(object) != nullptr; }

// The caller's matrix is written only on success; without mesh data it keeps what it held.
MStatus MFnGeometryData::getMatrix(MMatrix& matrix) const {
    const MeshData* data = ObjectAccess::as<MeshData>(m_bound);
    if (!data) return MStatus::kInvalidParameter;
    matrix = data->matrix;
    return MStatus::kSuccess;
}

// False has two meanings, which the status tells apart: kSuccess when the data has no such group,
// kInvalidParameter when no mesh data is bound.
bool MFnGeometryData::hasObjectGroup(unsigned int id, MStatus* ReturnStatus) const {
    const MeshData* data = ObjectAccess::as<MeshData>(m_bound);
    setStatus(ReturnStatus, data ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return data && data->groups.count(id) > 0;
}

// The group's own component, not a copy: reading a set's members allocates nothing.
MObject MFnGeometryData::objectGroupComponent(unsigned int id, MStatus* ReturnStatus) const {
    const MeshData* data = ObjectAccess::as<MeshData>(m_bound);
    // Without data, an empty iterator stands in so that both branches have one type. The test
    // below checks data first, so that iterator is never compared. The decltype does not evaluate
    // data either.
    const auto group = data ? data->groups.find(id) : decltype(data->groups)::const_iterator();
    // Here an unknown id is an error, unlike in hasObjectGroup, where it is an ordinary answer.
    if (!data || group == data->groups.end()) {
        setStatus(ReturnStatus, MStatus::kInvalidParameter);
        return MObject();
    }
    setStatus(ReturnStatus, MStatus::kSuccess);
    return ObjectAccess::make(group->second.component.get());
}

// ---- MFnMatrixData

MFnMatrixData::MFnMatrixData() {}
MFnMatrixData::MFnMatrixData(MObject& object, MStatus* ReturnStatus) {
    setStatus(ReturnStatus, setObject(object).statusCode());
}
MFnMatrixData::~MFnMatrixData() {}
MFn::Type MFnMatrixData::type() const { return MFn::kMatrixData; }
bool MFnMatrixData::accepts(const MObject& object) const { return ObjectAccess::as<MatrixData>(object) != nullptr; }

// Returns a reference into the bound data, so it follows later changes to that data and must not
// be used after the data is gone.
const MMatrix& MFnMatrixData::matrix(MStatus* ReturnStatus) const {
    // A reference needs something to refer to on failure. A default MMatrix is the identity, and
    // one shared constant outlives each call.
    static const MMatrix identity;
    const MatrixData* data = ObjectAccess::as<MatrixData>(m_bound);
    setStatus(ReturnStatus, data ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return data ? data->matrix : identity;
}

// Makes new matrix data from a copy of the argument and binds this function set to it, in place of
// what was bound before. A following matrix() therefore reads the new data.
MObject MFnMatrixData::create(const MMatrix& matrix, MStatus* ReturnStatus) {
    MatrixData* data = new MatrixData();
    data->matrix = matrix;
    m_bound = ObjectAccess::make(data);
    setStatus(ReturnStatus, MStatus::kSuccess);
    return m_bound;
}

// ---- MFnDependencyNode

MFnDependencyNode::MFnDependencyNode() {}
MFnDependencyNode::MFnDependencyNode(MObject& object, MStatus* ReturnStatus) {
    setStatus(ReturnStatus, setObject(object).statusCode());
}
MFnDependencyNode::~MFnDependencyNode() {}
MFn::Type MFnDependencyNode::type() const { return MFn::kDependencyNode; }
bool MFnDependencyNode::accepts(const MObject& object) const {
    return ObjectAccess::as<lidhost::Node>(object) != nullptr;
}

MString MFnDependencyNode::name(MStatus* ReturnStatus) const {
    const lidhost::Node* node = ObjectAccess::as<lidhost::Node>(m_bound);
    setStatus(ReturnStatus, node ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return node ? MString(node->name.c_str()) : MString();
}

// A node without a type still counts as success and gives a default id; only a missing node fails.
MTypeId MFnDependencyNode::typeId(MStatus* ReturnStatus) const {
    const lidhost::Node* node = ObjectAccess::as<lidhost::Node>(m_bound);
    setStatus(ReturnStatus, node ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return node && node->type ? node->type->id : MTypeId();
}

// Fails in two cases, no node bound or a node without a plug-in object, and the pointer is null in
// both. Otherwise it is the node's own pointer, not a new object.
MPxNode* MFnDependencyNode::userNode(MStatus* ReturnStatus) const {
    const lidhost::Node* node = ObjectAccess::as<lidhost::Node>(m_bound);
    setStatus(ReturnStatus, node && node->user ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return node ? node->user : nullptr;
}

// The name of the node's type, where name() gives that of the node itself. As in typeId, a node
// without a type succeeds, here with an empty string.
MString MFnDependencyNode::typeName(MStatus* ReturnStatus) const {
    const lidhost::Node* node = ObjectAccess::as<lidhost::Node>(m_bound);
    setStatus(ReturnStatus, node ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return node && node->type ? MString(node->type->name.c_str()) : MString();
}
