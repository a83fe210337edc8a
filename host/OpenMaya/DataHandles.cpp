// Data block and handles: views onto a node's stored values, read and written in place.
#include "ElementList.h"
#include "Model.h"
#include "Status.h"
#include "ValueWriter.h"

#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>

#include <algorithm>
#include <utility>
#include <vector>

using lidhost::Attribute;
using lidhost::AttributeKind;
using lidhost::ObjectAccess;
using lidhost::Registry;
using lidhost::setStatus;
using lidhost::Value;

namespace {

// Storage a mismatched or invalid accessor hands out, so that the caller gets a reference
// to something; what it reads is zero and what it writes is lost.
template <class T> T& scratch() {
    // The slot is one per thread and per type, so two mismatched asInt calls on the same thread
    // return the same object, and the second resets what the first caller may still hold.
    thread_local T value; // nodes may be evaluated on several threads at once
    // Reset at each call, or a number written through an earlier mismatched reference would show
    // up in the next mismatched read.
    value = T();
    return value;
}

// True when the attribute holds a single number: an enum, or a numeric attribute without children.
// A numeric attribute with children keeps its numbers in the value's vec and goes through the
// triple accessors or child(). A null attribute gives false, so callers need no test of their own
// before it.
bool isScalar(const Attribute* a) {
    return a && (a->kind == AttributeKind::Enum || (a->kind == AttributeKind::Numeric && a->children.empty()));
}

} // namespace

// ---- MDataHandle

MDataHandle::MDataHandle() : m_value(nullptr), m_attribute(nullptr), m_component(-1) {}

// The answer comes from the attribute's kind, not from what is stored; only for a typed attribute
// does the value decide.
MFnData::Type MDataHandle::type() const {
    if (!m_value || !m_attribute) return MFnData::kInvalid;
    // An array has no single datum to name. Its elements are reached through MArrayDataHandle, and
    // each of those handles then answers for itself.
    if (m_value->isArray) return MFnData::kInvalid;
    switch (m_attribute->kind) {
    case AttributeKind::Numeric:
    case AttributeKind::Enum:
        return MFnData::kNumeric;
    case AttributeKind::Matrix:
        return MFnData::kMatrix;
    case AttributeKind::Typed:
        // No data in a typed attribute reads as an invalid type, with a null mesh.
        return m_value->mesh ? MFnData::kMesh : MFnData::kInvalid;
    case AttributeKind::Compound:
        return MFnData::kInvalid;
    }
    return MFnData::kInvalid;
}

// Looks at the attribute alone, so unlike type() it also answers for an array, with the type of
// its elements. Enum and compound attributes pass on whatever numericType the attribute carries.
MFnNumericData::Type MDataHandle::numericType() const {
    if (!m_attribute || m_attribute->kind == AttributeKind::Typed || m_attribute->kind == AttributeKind::Matrix)
        return MFnNumericData::kInvalid;
    return m_attribute->numericType;
}

bool MDataHandle::isNumeric() const { return type() == MFnData::kNumeric; }
MTypeId MDataHandle::typeId() const { return MTypeId(); }

// Goes by the stored mesh and does not look at the attribute's kind; without a mesh, the object is
// null.
MObject MDataHandle::data() {
    if (m_value && m_value->mesh) return ObjectAccess::make(m_value->mesh.get());
    return MObject();
}

// Both handles must stand on the very same attribute object; two attributes of equal type are not
// enough. On refusal the target is left as it was.
MStatus MDataHandle::copy(const MDataHandle& src) {
    if (!m_value || !src.m_value || m_attribute != src.m_attribute) return MStatus::kInvalidParameter;
    // The assignment replaces the elements held inside the value, while the lists that
    // listElements builds keep raw addresses of elements. The change is therefore announced before
    // it is made.
    lidhost::arraysReshaped();
    *m_value = *src.m_value;
    return MStatus::kSuccess;
}

// Does nothing: a handle keeps no clean or dirty state of its own.
void MDataHandle::setClean() {}

// Makes one accessor that returns a reference into the stored value and never converts. A whole
// scalar must have exactly the accessor's type, an enum counting as short: asShort on an enum
// gives s, while asInt on it is a mismatch. A component handle answers to the double accessor
// only, so component 1 gives vec.y. The cast compiles for each type but is reached only when the
// accessor's type is double. Anything else is counted in the registry and gets scratch storage.
#define LIDHOST_SCALAR_READER(Type, Accessor, Field, Numeric)                                                          \
    Type& MDataHandle::Accessor() const {                                                                              \
        if (m_value && m_component < 0 && isScalar(m_attribute) &&                                                     \
            (m_attribute->kind == AttributeKind::Enum ? (Numeric) == MFnNumericData::kShort                            \
                                                      : m_attribute->numericType == (Numeric))) {                      \
            return m_value->Field;                                                                                     \
        }                                                                                                              \
        if (m_value && m_component >= 0 && (Numeric) == MFnNumericData::kDouble &&                                     \
            m_attribute->numericType == MFnNumericData::kDouble) {                                                     \
            return *reinterpret_cast<Type*>(m_component == 0   ? &m_value->vec.x                                       \
                                            : m_component == 1 ? &m_value->vec.y                                       \
                                                               : &m_value->vec.z);                                     \
        }                                                                                                              \
        Registry::instance().accessorMismatch(m_attribute, #Accessor);                                                 \
        return scratch<Type>();                                                                                        \
    }

// Each line ties an accessor to one field of Value and the one numeric type it may read. asInt and
// asLong share the field i, so what is written through one is read through the other.
LIDHOST_SCALAR_READER(bool, asBool, b, MFnNumericData::kBoolean)
LIDHOST_SCALAR_READER(char, asChar, c, MFnNumericData::kChar)
LIDHOST_SCALAR_READER(short, asShort, s, MFnNumericData::kShort)
LIDHOST_SCALAR_READER(int, asInt, i, MFnNumericData::kInt)
LIDHOST_SCALAR_READER(int, asLong, i, MFnNumericData::kInt)
LIDHOST_SCALAR_READER(float, asFloat, f, MFnNumericData::kFloat)
LIDHOST_SCALAR_READER(double, asDouble, d, MFnNumericData::kDouble)

double3& MDataHandle::asDouble3() const {
    // The array is a view laid over vec, so writing result[1] changes vec.y in the node's value.
    // This relies on x, y and z lying one after the other as doubles. A component handle is
    // refused, since it stands for one of the three numbers.
    if (m_value && m_component < 0 && m_attribute && m_attribute->numericType == MFnNumericData::k3Double) {
        return *reinterpret_cast<double3*>(&m_value->vec.x);
    }
    Registry::instance().accessorMismatch(m_attribute, "asDouble3");
    // double3 is an array type, which can be neither assigned nor made by T(), so scratch() cannot
    // serve it and this slot is cleared by hand.
    thread_local double3 none;
    none[0] = none[1] = none[2] = 0.0;
    return none;
}

MVector& MDataHandle::asVector() const {
    // The same condition as in asDouble3: both are views of the same three numbers, so a write
    // through one is seen through the other.
    if (m_value && m_component < 0 && m_attribute && m_attribute->numericType == MFnNumericData::k3Double) {
        return m_value->vec;
    }
    Registry::instance().accessorMismatch(m_attribute, "asVector");
    return scratch<MVector>();
}

MMatrix& MDataHandle::asMatrix() const {
    // The array test is on the value and not on the attribute, because an element's handle carries
    // the attribute of the array it belongs to. The element passes and the array as a whole does
    // not.
    if (m_value && m_attribute && m_attribute->kind == AttributeKind::Matrix && !m_value->isArray) {
        return m_value->matrix;
    }
    Registry::instance().accessorMismatch(m_attribute, "asMatrix");
    return scratch<MMatrix>();
}

// A handle of another kind and a typed value without a mesh both give a null object. Neither is
// counted as a mismatch, as an empty mesh attribute is an ordinary state.
MObject MDataHandle::asMesh() const {
    if (m_value && m_attribute && m_attribute->kind == AttributeKind::Typed && m_value->mesh) {
        return ObjectAccess::make(m_value->mesh.get());
    }
    return MObject();
}

namespace {
// A number written through a handle of another numeric type is converted, but counted; what
// the attribute cannot hold is refused (and counted), as through a plug.
void setNumber(Value* value, Attribute* attribute, int component, double number, MFnNumericData::Type given,
               const char* what) {
    // An empty handle is passed over silently: there is no attribute to count the write against.
    if (!value || !attribute) return;
    // A single number cannot fill a triple, a matrix or a mesh, so set(double) on a three-double
    // attribute is counted and writes nothing. A component handle skips this test.
    if (component < 0 && !isScalar(attribute)) {
        Registry::instance().accessorMismatch(attribute, what);
        return;
    }
    // The type the number is stored as: double for a component of a triple, short for an enum,
    // else the attribute's own. set(short) on an enum thus counts nothing, while set(int) on it
    // counts one mismatch.
    const MFnNumericData::Type own = component >= 0                           ? MFnNumericData::kDouble
                                     : attribute->kind == AttributeKind::Enum ? MFnNumericData::kShort
                                                                              : attribute->numericType;
    // Counting does not stop the write. set(int) with 3 on a double attribute records one mismatch
    // and then goes on to write 3.0.
    if (own != given) Registry::instance().accessorMismatch(attribute, what);
    // The last argument hands over the destination when it is asked for; here it is the value the
    // handle already stands on.
    const lidhost::WriteResult written =
        lidhost::writeNumber(*attribute, number, lidhost::WriteRoute::DataHandle, [value] { return value; });
    // Separate from the mismatch above: one call may be counted both for its type and for a number
    // the attribute refused.
    if (written != lidhost::WriteResult::Written) Registry::instance().refusedWrite(attribute, what, written);
}
} // namespace

// The scalar overloads all travel as double, which holds each bool, char, short, int and float
// exactly. The type given goes along so that setNumber can still tell them apart.
void MDataHandle::set(bool value) {
    setNumber(m_value, m_attribute, m_component, value ? 1.0 : 0.0, MFnNumericData::kBoolean, "set(bool)");
}
// A char is taken as its number, so 'A' is written as 65.
void MDataHandle::set(char value) {
    setNumber(m_value, m_attribute, m_component, value, MFnNumericData::kChar, "set(char)");
}
void MDataHandle::set(short value) {
    setNumber(m_value, m_attribute, m_component, value, MFnNumericData::kShort, "set(short)");
}
void MDataHandle::set(int value) {
    setNumber(m_value, m_attribute, m_component, value, MFnNumericData::kInt, "set(int)");
}
void MDataHandle::set(float value) {
    setNumber(m_value, m_attribute, m_component, value, MFnNumericData::kFloat, "set(float)");
}
void MDataHandle::set(double value) {
    setNumber(m_value, m_attribute, m_component, value, MFnNumericData::kDouble, "set(double)");
}

// The matrix is stored as given, without conversion. Any other kind of attribute, or an empty
// handle, is counted and left unchanged.
void MDataHandle::set(const MMatrix& value) {
    if (m_value && m_attribute && m_attribute->kind == AttributeKind::Matrix) {
        m_value->matrix = value;
    } else {
        Registry::instance().accessorMismatch(m_attribute, "set(MMatrix)");
    }
}

// The vector and the three-number overloads below all end in the three-double one, which alone
// holds the checks.
void MDataHandle::set(const MVector& value) { set(value.x, value.y, value.z); }

// Widened without being counted: for triples, unlike single numbers, the type of the arguments is
// not held against the attribute.
void MDataHandle::set(short value1, short value2, short value3) { set(double(value1), double(value2), double(value3)); }
void MDataHandle::set(int value1, int value2, int value3) { set(double(value1), double(value2), double(value3)); }
void MDataHandle::set(float value1, float value2, float value3) { set(double(value1), double(value2), double(value3)); }

// Needs a handle on the whole triple. One made by child() stands for a single number and is
// counted as a mismatch, with nothing written.
void MDataHandle::set(double value1, double value2, double value3) {
    if (!m_value || !m_attribute || m_component >= 0 || m_attribute->numericType != MFnNumericData::k3Double) {
        Registry::instance().accessorMismatch(m_attribute, "set(x, y, z)");
        return;
    }
    // A local copy of the pointer, so that the lambda captures the value itself rather than this
    // handle.
    Value* value = m_value;
    const lidhost::WriteResult written = lidhost::writeTriple(
        *m_attribute, MVector(value1, value2, value3), lidhost::WriteRoute::DataHandle, [value] { return value; });
    if (written != lidhost::WriteResult::Written)
        Registry::instance().refusedWrite(m_attribute, "set(x, y, z)", written);
}

// Takes mesh data only, on a typed attribute. Each refusal comes before the assignment, so the
// mesh that was there stays.
MStatus MDataHandle::set(const MObject& data) {
    if (!m_value || !m_attribute || m_attribute->kind != AttributeKind::Typed) return MStatus::kInvalidParameter;
    // A null object is a valid argument: it empties the attribute, after which type() reports
    // kInvalid and asMesh() gives a null object.
    if (data.isNull()) {
        m_value->mesh = lidhost::Ref<lidhost::MeshData>();
        return MStatus::kSuccess;
    }
    lidhost::MeshData* mesh = ObjectAccess::as<lidhost::MeshData>(data);
    if (!mesh) return MStatus::kInvalidParameter;
    // The value refers to the caller's mesh and does not copy its geometry, so later changes to
    // that mesh are seen through this attribute too.
    m_value->mesh = lidhost::Ref<lidhost::MeshData>(mesh);
    return MStatus::kSuccess;
}

// Children are stored in two ways. Those of a numeric compound live in the parent's vec, so the
// handle returned stands on the same Value with the child's index as its component: child 2 reads
// vec.z through asDouble. Those of other compounds each have a Value of their own in children.
// Whatever cannot be found gives an empty handle.
MDataHandle MDataHandle::child(const MObject& attribute) {
    Attribute* c = ObjectAccess::as<Attribute>(attribute);
    // An array has no children itself; go to one of its elements first and ask that handle.
    if (!m_value || !m_attribute || !c || m_value->isArray) return MDataHandle();
    const int index = m_attribute->childIndex(c);
    if (index < 0) return MDataHandle();
    if (m_attribute->isNumericCompound()) return ObjectAccess::dataHandle(m_value, c, index);
    // The value may hold fewer children than the attribute declares, so the index is checked
    // against what is stored.
    if (static_cast<std::size_t>(index) >= m_value->children.size()) return MDataHandle();
    return ObjectAccess::dataHandle(&m_value->children[static_cast<std::size_t>(index)], c);
}

// Only the plug's attribute counts. Its node and element indices are not looked at: the child
// comes from the value this handle stands on.
MDataHandle MDataHandle::child(const MPlug& plug) {
    MObject attribute = plug.attribute();
    return child(attribute);
}

// ---- MArrayDataHandle

namespace {

const unsigned int kAhead = 16; // elements: a walk's reads of a few elements cover the wait

// The element the handle stands on: through its place in the array's list while that holds,
// else looked up by index (null when it is gone).
Value* standing(Value* array, unsigned int index, unsigned int position, unsigned long generation) {
    // Generation 0 means that the handle has no list, and listElements never hands out 0. While
    // the generations match, the position is good and the map need not be searched.
    if (generation != 0 && lidhost::listedGeneration(*array) == generation) return array->table.slots[position].second;
    // The index outlives changes to the array, the position does not. On element 7 at position 2,
    // adding an element 3 moves 7 to position 3, but a search for 7 still finds it.
    const lidhost::Elements::iterator it = array->elements.find(index);
    return it != array->elements.end() ? &it->second : nullptr;
}

} // namespace

MArrayDataHandle::MArrayDataHandle()
    : m_array(nullptr), m_attribute(nullptr), m_index(0), m_onElement(false), m_position(0), m_generation(0) {}

MArrayDataHandle::MArrayDataHandle(const MDataHandle& in, MStatus* ReturnStatus)
    : m_array(nullptr), m_attribute(nullptr), m_index(0), m_onElement(false), m_position(0), m_generation(0) {
    // The handle must stand on an array. Otherwise this one stays empty, as initialised above, and
    // its jumps and reads fail.
    Value* value = ObjectAccess::value(in);
    if (!value || !value->isArray) {
        setStatus(ReturnStatus, MStatus::kInvalidParameter);
        return;
    }
    Attribute* attribute = ObjectAccess::attribute(in);
    *this = ObjectAccess::arrayHandle(value, attribute);
    // Counted so that a test can tell a pass that read a geometry's painted weights from one
    // that did not.
    if (attribute && attribute->parent && attribute->name == "weights" && attribute->parent->name == "weightList") {
        // Relaxed order is enough, as the number is only a count and no other memory is read on
        // the strength of it.
        Registry::instance().paintedWeightReads.fetch_add(1, std::memory_order_relaxed);
    }
    setStatus(ReturnStatus, MStatus::kSuccess);
}

// The copy shares the array but has its own place in it: moving one handle leaves the other where
// it was.
MArrayDataHandle::MArrayDataHandle(const MArrayDataHandle& other)
    : m_array(other.m_array), m_attribute(other.m_attribute), m_index(other.m_index), m_onElement(other.m_onElement),
      m_position(other.m_position), m_generation(other.m_generation) {}

MArrayDataHandle& MArrayDataHandle::operator=(const MArrayDataHandle& other) {
    m_array = other.m_array;
    m_attribute = other.m_attribute;
    m_index = other.m_index;
    m_onElement = other.m_onElement;
    // Position and generation must be copied together, since standing() trusts the position as
    // soon as the generation matches.
    m_position = other.m_position;
    m_generation = other.m_generation;
    return *this;
}

// Counts the elements that exist, not the range of their indices: an array with elements 0, 5 and
// 9 gives 3.
unsigned int MArrayDataHandle::elementCount(MStatus* ReturnStatus) {
    setStatus(ReturnStatus, m_array ? MStatus::kSuccess : MStatus::kFailure);
    return m_array ? static_cast<unsigned int>(m_array->elements.size()) : 0u;
}

// Moves to the next existing element in index order, along the list while it holds and by
// searching the map after that. The handle must first have been placed by a jump. At the end it
// fails and stays on the last element, so a loop can stop on the status.
MStatus MArrayDataHandle::next() {
    if (!m_array || !m_onElement) return MStatus::kFailure;
    if (m_generation != 0 && lidhost::listedGeneration(*m_array) == m_generation) {
        // Tested before moving: with three slots and position 2, 3 >= 3 fails and both position
        // and index keep their values.
        if (m_position + 1 >= m_array->table.slots.size()) return MStatus::kFailure;
        ++m_position;
        const std::vector<std::pair<unsigned int, Value*>>& slots = m_array->table.slots;
        m_index = slots[m_position].first;
        // The list knows where the elements ahead lie: ask for them before they are read.
        if (m_position + kAhead < slots.size()) __builtin_prefetch(slots[m_position + kAhead].second);
        return MStatus::kSuccess;
    }
    // The list no longer holds: the next is the first element after the index it stood on,
    // whether that one is still there or not.
    m_generation = 0;
    // Having stood on 5 with elements 2 and 9 left, this finds 9. The generation is now 0, so
    // later steps come this way too until a jump makes or finds a list again.
    const lidhost::Elements::iterator it = m_array->elements.upper_bound(m_index);
    if (it == m_array->elements.end()) return MStatus::kFailure;
    m_index = it->first;
    return MStatus::kSuccess;
}

// The index is returned even on failure, so the status must be read: it fails when the handle was
// never placed or its element has since been removed.
unsigned int MArrayDataHandle::elementIndex(MStatus* ReturnStatus) {
    const bool ok = m_array && m_onElement && standing(m_array, m_index, m_position, m_generation);
    setStatus(ReturnStatus, ok ? MStatus::kSuccess : MStatus::kFailure);
    return m_index;
}

// Takes the element's own index, which may have gaps, where jumpToArrayElement takes its place in
// the order.
MStatus MArrayDataHandle::jumpToElement(unsigned int index) {
    if (!m_array) return MStatus::kFailure;
    // A failed jump leaves the handle where it stood.
    if (m_array->elements.find(index) == m_array->elements.end()) return MStatus::kInvalidParameter;
    m_index = index;
    m_onElement = true;
    // Must come before the slots are read, since it rebuilds them if the list is out of date.
    m_generation = lidhost::listElements(*m_array);
    const std::vector<std::pair<unsigned int, Value*>>& slots = m_array->table.slots;
    // The slots follow the map's ascending order, so a binary search works, and the index is known
    // to exist. With elements 2, 5 and 9, a jump to 5 gives position 1.
    const auto at = std::lower_bound(
        slots.begin(), slots.end(), index,
        [](const std::pair<unsigned int, Value*>& slot, unsigned int wanted) { return slot.first < wanted; });
    m_position = static_cast<unsigned int>(at - slots.begin());
    return MStatus::kSuccess;
}

// Takes the place among existing elements, from 0. With elements 2, 5 and 9, position 1 stands on
// index 5 and position 3 is refused, leaving the handle where it was.
MStatus MArrayDataHandle::jumpToArrayElement(unsigned int position) {
    if (!m_array) return MStatus::kFailure;
    if (position >= m_array->elements.size()) return MStatus::kInvalidParameter;
    m_generation = lidhost::listElements(*m_array);
    m_position = position;
    m_index = m_array->table.slots[position].first;
    m_onElement = true;
    return MStatus::kSuccess;
}

// Gives a view of the element in place, carrying the array's attribute. It fails before the first
// jump and after the element has been removed.
MDataHandle MArrayDataHandle::inputValue(MStatus* ReturnStatus) {
    Value* element = m_array && m_onElement ? standing(m_array, m_index, m_position, m_generation) : nullptr;
    setStatus(ReturnStatus, element ? MStatus::kSuccess : MStatus::kFailure);
    return element ? ObjectAccess::dataHandle(element, m_attribute) : MDataHandle();
}

// Reading and writing use the same view: a write lands in the stored element at once, with no
// later step to commit it.
MDataHandle MArrayDataHandle::outputValue(MStatus* ReturnStatus) { return inputValue(ReturnStatus); }

MArrayDataHandle MArrayDataHandle::inputArrayValue(MStatus* ReturnStatus) {
    // Arrays of arrays are not modelled: no attribute of this platform's plug-ins needs them.
    setStatus(ReturnStatus, MStatus::kInvalidParameter);
    // An empty handle rather than this one, so that a caller who ignores the status does not walk
    // the outer array by mistake.
    return MArrayDataHandle();
}

MArrayDataHandle MArrayDataHandle::outputArrayValue(MStatus* ReturnStatus) { return inputArrayValue(ReturnStatus); }
MStatus MArrayDataHandle::setClean() { return MStatus::kSuccess; }
MStatus MArrayDataHandle::setAllClean() { return MStatus::kSuccess; }

// ---- MDataBlock

MDataBlock::MDataBlock() : m_node(nullptr) {}

namespace {
// Finds the value of a top-level attribute of the node. A child attribute gives null, as it is
// reached through its parent's handle and child(). The attribute is passed out even when no value
// is found, and may itself be null.
Value* topValueFor(lidhost::Object* object, const MObject& attribute, Attribute** out) {
    lidhost::Node* node = static_cast<lidhost::Node*>(object);
    Attribute* a = ObjectAccess::as<Attribute>(attribute);
    *out = a;
    if (!node || !a || a->parent || !node->type->has(a)) return nullptr;
    return node->topValue(a);
}
} // namespace

MDataHandle MDataBlock::inputValue(const MObject& attribute, MStatus* ReturnStatus) {
    Attribute* a = nullptr;
    Value* value = topValueFor(m_node, attribute, &a);
    setStatus(ReturnStatus, value ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return value ? ObjectAccess::dataHandle(value, a) : MDataHandle();
}

// A plug may name an element or a child, so the attribute for the handle is that of the path's
// last step. The node is the plug's own; m_node is not consulted.
MDataHandle MDataBlock::inputValue(const MPlug& plug, MStatus* ReturnStatus) {
    lidhost::PlugPath* path = ObjectAccess::path(plug);
    Value* value = path ? lidhost::resolve(*path, true) : nullptr;
    setStatus(ReturnStatus, value ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return value ? ObjectAccess::dataHandle(value, path->steps.back().attribute) : MDataHandle();
}

// Output handles are input handles: both stand on the node's stored value, so what is written is
// there for the next read without setClean.
MDataHandle MDataBlock::outputValue(const MObject& attribute, MStatus* ReturnStatus) {
    return inputValue(attribute, ReturnStatus);
}
MDataHandle MDataBlock::outputValue(const MPlug& plug, MStatus* ReturnStatus) { return inputValue(plug, ReturnStatus); }

// A value that is not an array is refused with an empty array handle, on which jumps and reads
// fail; use inputValue for it.
MArrayDataHandle MDataBlock::inputArrayValue(const MObject& attribute, MStatus* ReturnStatus) {
    Attribute* a = nullptr;
    Value* value = topValueFor(m_node, attribute, &a);
    if (!value || !value->isArray) {
        setStatus(ReturnStatus, MStatus::kInvalidParameter);
        return ObjectAccess::arrayHandle(nullptr, nullptr);
    }
    setStatus(ReturnStatus, MStatus::kSuccess);
    return ObjectAccess::arrayHandle(value, a);
}

MArrayDataHandle MDataBlock::inputArrayValue(const MPlug& plug, MStatus* ReturnStatus) {
    lidhost::PlugPath* path = ObjectAccess::path(plug);
    Value* value = path ? lidhost::resolve(*path, true) : nullptr;
    // The value the whole path leads to must itself be an array; an array further up the path does
    // not count.
    if (!value || !value->isArray) {
        setStatus(ReturnStatus, MStatus::kInvalidParameter);
        return ObjectAccess::arrayHandle(nullptr, nullptr);
    }
    setStatus(ReturnStatus, MStatus::kSuccess);
    return ObjectAccess::arrayHandle(value, path->steps.back().attribute);
}

MArrayDataHandle MDataBlock::outputArrayValue(const MObject& attribute, MStatus* ReturnStatus) {
    return inputArrayValue(attribute, ReturnStatus);
}
MArrayDataHandle MDataBlock::outputArrayValue(const MPlug& plug, MStatus* ReturnStatus) {
    return inputArrayValue(plug, ReturnStatus);
}
// The block tracks no dirty state: marking clean succeeds without effect, and isClean answers true
// for any plug or attribute.
MStatus MDataBlock::setClean(const MPlug&) { return MStatus::kSuccess; }
MStatus MDataBlock::setClean(const MObject&) { return MStatus::kSuccess; }
bool MDataBlock::isClean(const MPlug&) { return true; }
bool MDataBlock::isClean(const MObject&) { return true; }
