/*
 * Implements the counted handle MObject, the number MTypeId, and the ObjectAccess functions that
 * make handles, data blocks and plugs from the host's own model. An MObject holds one reference on
 * its object from construction or assignment until it lets go, so copies share the object and do
 * not duplicate it. Type questions go to the object itself, and hasFn adds the wider families it
 * belongs to.
 */
#include "ElementList.h"
#include "Model.h"

#include <maya/MObject.h>
#include <maya/MTypeId.h>

MObject MObject::kNullObj;

MObject::MObject() : m_object(nullptr) {}

MObject::MObject(const MObject& other) : m_object(other.m_object) {
    if (m_object) m_object->retain();
}

MObject::~MObject() {
    if (m_object) m_object->release();
}

MObject& MObject::operator=(const MObject& other) {
    // Retained before the old object is released: in a self-assignment holding the last reference,
    // the other order would destroy the object being kept.
    if (other.m_object) other.m_object->retain();
    if (m_object) m_object->release();
    m_object = other.m_object;
    return *this;
}

bool MObject::isNull() const { return m_object == nullptr; }
MFn::Type MObject::apiType() const { return m_object ? m_object->apiType() : MFn::kInvalid; }

// A null handle has no type at all, not even kBase. Mesh data also answers to kMesh, kGeometryData
// and kData, matrix data to kData but not to kGeometryData.
bool MObject::hasFn(MFn::Type type) const {
    if (!m_object) return false;
    const MFn::Type own = m_object->apiType();
    if (type == own || type == MFn::kBase) return true;
    if (type == MFn::kAttribute) return dynamic_cast<lidhost::Attribute*>(m_object) != nullptr;
    if (type == MFn::kDependencyNode) return dynamic_cast<lidhost::Node*>(m_object) != nullptr;
    if (type == MFn::kMesh || type == MFn::kGeometryData) return own == MFn::kMeshData;
    if (type == MFn::kData) return own == MFn::kMeshData || own == MFn::kMatrixData;
    if (type == MFn::kComponent || type == MFn::kSingleIndexedComponent) return own == MFn::kMeshVertComponent;
    return false;
}

const char* MObject::apiTypeStr() const { return m_object ? m_object->apiTypeStr() : "kInvalid"; }
bool MObject::operator==(const MObject& other) const { return m_object == other.m_object; }
bool MObject::operator!=(const MObject& other) const { return m_object != other.m_object; }

MTypeId::MTypeId() : m_id(0) {}
MTypeId::MTypeId(unsigned int id) : m_id(id) {}
// The prefix takes the high 24 bits, the id the low 8.
MTypeId::MTypeId(unsigned int prefix, unsigned int id) : m_id((prefix << 8) | (id & 0xFFu)) {}
MTypeId::MTypeId(const MTypeId& other) : m_id(other.m_id) {}
MTypeId& MTypeId::operator=(const MTypeId& other) {
    m_id = other.m_id;
    return *this;
}
bool MTypeId::operator==(const MTypeId& other) const { return m_id == other.m_id; }
bool MTypeId::operator!=(const MTypeId& other) const { return m_id != other.m_id; }
// One number whichever constructor made it: MTypeId(1, 2) gives 1 * 256 + 2 = 258.
unsigned int MTypeId::id(MStatus* ReturnStatus) const {
    if (ReturnStatus) *ReturnStatus = MStatus::kSuccess;
    return m_id;
}

namespace lidhost {

MObject ObjectAccess::make(Object* object) {
    MObject handle;
    handle.m_object = object;
    if (object) object->retain();
    return handle;
}

Node* ObjectAccess::node(const MPxNode& user) { return static_cast<Node*>(user.m_node); }

// Opens on the first stored element: if its key is 3, m_index is 3 while m_position is 0. Without
// elements m_onElement is false and the index 0 stands for nothing.
MArrayDataHandle ObjectAccess::arrayHandle(Value* array, Attribute* attribute) {
    MArrayDataHandle handle;
    handle.m_array = array;
    handle.m_attribute = attribute;
    handle.m_onElement = array && !array->elements.empty();
    handle.m_index = handle.m_onElement ? array->elements.begin()->first : 0u;
    handle.m_position = 0;
    handle.m_generation = handle.m_onElement ? listElements(*array) : 0u;
    return handle;
}

MDataBlock* ObjectAccess::newDataBlock(Node* node) {
    MDataBlock* block = new MDataBlock();
    block->m_node = node;
    return block;
}

void ObjectAccess::deleteDataBlock(MDataBlock* block) { delete block; }

// The plug gets its own copy of the path, which ~MPlug deletes.
MPlug ObjectAccess::plug(const PlugPath& path) {
    MPlug result;
    result.m_path = new PlugPath(path);
    return result;
}

} // namespace lidhost
