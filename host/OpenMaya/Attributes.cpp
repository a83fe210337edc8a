// Attribute function sets: they create attributes and record every property set on them.
#include "Model.h"
#include "Status.h"

#include <maya/MFnAttribute.h>
#include <maya/MFnBase.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnEnumAttribute.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>

using lidhost::Attribute;
using lidhost::AttributeKind;
using lidhost::ObjectAccess;
using lidhost::setStatus;

namespace {

// Gives the Attribute behind a handle; the function sets below take a null result to mean unbound
// or wrongly bound.
Attribute* attributeOf(const MObject& object) { return ObjectAccess::as<Attribute>(object); }

// Makes a bare attribute with its two names and its kind, the field that the accepts methods test.
// The raw pointer is kept nowhere else, so the returned handle is the way to reach the attribute;
// the create methods store it in m_bound and also return it.
MObject newAttribute(const MString& fullName, const MString& briefName, AttributeKind kind) {
    Attribute* attribute = new Attribute();
    attribute->name = fullName.asChar();
    attribute->shortName = briefName.asChar();
    attribute->kind = kind;
    return ObjectAccess::make(attribute);
}

} // namespace

// ---- MFnBase

MFnBase::MFnBase() {}
MFnBase::~MFnBase() {}
MFn::Type MFnBase::type() const { return MFn::kBase; }
bool MFnBase::hasObj(MFn::Type type) const { return m_bound.hasFn(type); }
bool MFnBase::hasObj(const MObject& object) const { return accepts(object); }
// With nothing bound, as after a refused setObject, the caller gets a null handle together with
// kInvalidParameter.
MObject MFnBase::object(MStatus* ReturnStatus) const {
    setStatus(ReturnStatus, m_bound.isNull() ? MStatus::kInvalidParameter : MStatus::kSuccess);
    return m_bound;
}
// A refused object also drops the previous binding. Without that, a caller that ignores the status
// would go on changing the attribute bound before; with it, later calls find no attribute and
// fail.
MStatus MFnBase::setObject(MObject& object) {
    if (!accepts(object)) {
        m_bound = MObject();
        return MStatus::kInvalidParameter;
    }
    m_bound = object;
    return MStatus::kSuccess;
}
bool MFnBase::accepts(const MObject& object) const { return !object.isNull(); }

// ---- MFnAttribute

#define LIDHOST_BIND_CTORS(Class)                                                                                      \
    Class::Class() {}                                                                                                  \
    Class::Class(MObject& object, MStatus* ReturnStatus) { setStatus(ReturnStatus, setObject(object).statusCode()); }  \
    Class::Class(const MObject& object, MStatus* ReturnStatus) {                                                       \
        MObject copy(object);                                                                                          \
        setStatus(ReturnStatus, setObject(copy).statusCode());                                                         \
    }                                                                                                                  \
    Class::~Class() {}

// The macro gives a class its default, binding and const-binding constructors and its destructor.
// The const form binds through a local copy because setObject takes a non-const reference. A
// refused object does not stop construction: the function set exists with an empty binding and the
// status carries kInvalidParameter.
LIDHOST_BIND_CTORS(MFnAttribute)
MFn::Type MFnAttribute::type() const { return MFn::kAttribute; }
bool MFnAttribute::accepts(const MObject& object) const { return attributeOf(object) != nullptr; }

namespace {
// Flags change nothing once a node type owns the attribute.
MStatus setFlag(const MObject& bound, bool Attribute::*flag, bool state) {
    // The pointer to member picks which bool to write, so one function serves the setters made by
    // LIDHOST_FLAG. Just the recorded field changes; setArray(true), for instance, stores array =
    // true and converts nothing.
    Attribute* attribute = attributeOf(bound);
    if (!attribute) return MStatus::kInvalidParameter;
    attribute->*flag = state;
    return MStatus::kSuccess;
}
// An unbound function set answers false, the same as a flag that is off, so the status is what
// tells the two apart.
bool getFlag(const MObject& bound, bool Attribute::*flag, MStatus* status) {
    Attribute* attribute = attributeOf(bound);
    setStatus(status, attribute ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return attribute ? attribute->*flag : false;
}
} // namespace

#define LIDHOST_FLAG(Setter, Getter, Field)                                                                            \
    MStatus MFnAttribute::Setter(bool state) { return setFlag(m_bound, &Attribute::Field, state); }                    \
    bool MFnAttribute::Getter(MStatus* ReturnStatus) const { return getFlag(m_bound, &Attribute::Field, ReturnStatus); }

LIDHOST_FLAG(setReadable, isReadable, readable)
LIDHOST_FLAG(setWritable, isWritable, writable)
LIDHOST_FLAG(setConnectable, isConnectable, connectable)
LIDHOST_FLAG(setStorable, isStorable, storable)
LIDHOST_FLAG(setCached, isCached, cached)
LIDHOST_FLAG(setArray, isArray, array)
LIDHOST_FLAG(setIndexMatters, indexMatters, indexMatters)
LIDHOST_FLAG(setKeyable, isKeyable, keyable)
LIDHOST_FLAG(setChannelBox, isChannelBoxFlagSet, channelBox)
LIDHOST_FLAG(setHidden, isHidden, hidden)
LIDHOST_FLAG(setUsesArrayDataBuilder, usesArrayDataBuilder, usesArrayDataBuilder)
LIDHOST_FLAG(setUsedAsColor, isUsedAsColor, usedAsColor)
LIDHOST_FLAG(setInternal, internal, internal)

MString MFnAttribute::name(MStatus* ReturnStatus) const {
    Attribute* a = attributeOf(m_bound);
    setStatus(ReturnStatus, a ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return a ? MString(a->name.c_str()) : MString();
}
MString MFnAttribute::shortName(MStatus* ReturnStatus) const {
    Attribute* a = attributeOf(m_bound);
    setStatus(ReturnStatus, a ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return a ? MString(a->shortName.c_str()) : MString();
}
// kNotFound covers two cases, no bound attribute and an attribute that stands at the top level.
// Otherwise the result is a handle to the compound that addChild, or the numeric create with
// children, recorded as parent.
MObject MFnAttribute::parent(MStatus* ReturnStatus) const {
    Attribute* a = attributeOf(m_bound);
    setStatus(ReturnStatus, a && a->parent ? MStatus::kSuccess : MStatus::kNotFound);
    return a && a->parent ? ObjectAccess::make(a->parent) : MObject();
}

// ---- MFnTypedAttribute

LIDHOST_BIND_CTORS(MFnTypedAttribute)
MFn::Type MFnTypedAttribute::type() const { return MFn::kTypedAttribute; }
bool MFnTypedAttribute::accepts(const MObject& object) const {
    Attribute* a = attributeOf(object);
    return a && a->kind == AttributeKind::Typed;
}

// The common path for typed attributes; both other overloads end here. The new attribute replaces
// what this function set was bound to, so property calls that follow apply to it, while attributes
// made earlier are reached again by binding their own handles.
MObject MFnTypedAttribute::create(const MString& fullName, const MString& briefName, MFnData::Type type,
                                  MObject defaultData, MStatus* ReturnStatus) {
    MObject attr = newAttribute(fullName, briefName, AttributeKind::Typed);
    attributeOf(attr)->dataType = type;
    // Only "no default data" is modelled; meshes come in through plugs.
    (void)defaultData;
    m_bound = attr;
    setStatus(ReturnStatus, MStatus::kSuccess);
    return attr;
}

MObject MFnTypedAttribute::create(const MString& fullName, const MString& briefName, const MTypeId& id,
                                  MObject defaultData, MStatus* ReturnStatus) {
    (void)id;
    return create(fullName, briefName, MFnData::kPlugin, defaultData, ReturnStatus);
}

MObject MFnTypedAttribute::create(const MString& fullName, const MString& briefName, MFnData::Type type,
                                  MStatus* ReturnStatus) {
    return create(fullName, briefName, type, MObject::kNullObj, ReturnStatus);
}

MFnData::Type MFnTypedAttribute::attrType(MStatus* ReturnStatus) const {
    Attribute* a = attributeOf(m_bound);
    setStatus(ReturnStatus, a ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return a ? a->dataType : MFnData::kInvalid;
}
// The output is reset before the binding is tested, so it is a null object even on failure. With a
// bound attribute, success and a null object together mean that no default is held.
MStatus MFnTypedAttribute::getDefault(MObject& defaultData) {
    defaultData = MObject();
    return attributeOf(m_bound) ? MStatus::kSuccess : MStatus::kInvalidParameter;
}
MStatus MFnTypedAttribute::setDefault(const MObject& defaultData) {
    (void)defaultData;
    return MStatus::kNotImplemented;
}

// ---- MFnMatrixAttribute

LIDHOST_BIND_CTORS(MFnMatrixAttribute)
MFn::Type MFnMatrixAttribute::type() const { return MFn::kMatrixAttribute; }
bool MFnMatrixAttribute::accepts(const MObject& object) const {
    Attribute* a = attributeOf(object);
    return a && a->kind == AttributeKind::Matrix;
}
MObject MFnMatrixAttribute::create(const MString& fullName, const MString& briefName, Type matrixType,
                                   MStatus* ReturnStatus) {
    MObject attr = newAttribute(fullName, briefName, AttributeKind::Matrix);
    attributeOf(attr)->matrixType = matrixType;
    m_bound = attr;
    setStatus(ReturnStatus, MStatus::kSuccess);
    return attr;
}
MStatus MFnMatrixAttribute::getDefault(MMatrix& defaultValue) {
    Attribute* a = attributeOf(m_bound);
    if (!a) return MStatus::kInvalidParameter;
    defaultValue = a->defaultMatrix;
    return MStatus::kSuccess;
}
MStatus MFnMatrixAttribute::setDefault(const MMatrix& defaultValue) {
    Attribute* a = attributeOf(m_bound);
    if (!a) return MStatus::kInvalidParameter;
    a->defaultMatrix = defaultValue;
    return MStatus::kSuccess;
}

// ---- MFnNumericAttribute

LIDHOST_BIND_CTORS(MFnNumericAttribute)
MFn::Type MFnNumericAttribute::type() const { return MFn::kNumericAttribute; }
bool MFnNumericAttribute::accepts(const MObject& object) const {
    Attribute* a = attributeOf(object);
    return a && a->kind == AttributeKind::Numeric;
}

MObject MFnNumericAttribute::create(const MString& fullName, const MString& briefName, MFnNumericData::Type unitType,
                                    double defaultValue, MStatus* ReturnStatus) {
    MObject attr = newAttribute(fullName, briefName, AttributeKind::Numeric);
    Attribute* a = attributeOf(attr);
    a->numericType = unitType;
    a->defaultValue = defaultValue;
    m_bound = attr;
    setStatus(ReturnStatus, MStatus::kSuccess);
    return attr;
}

// Builds a numeric compound out of two or three existing attributes. The children are checked in
// one pass before anything is created or linked, so a refusal leaves them free for reuse and keeps
// the previous binding of this function set. Order matters: the first child given becomes child 0,
// which setMin and setMax follow when they take one value per child.
MObject MFnNumericAttribute::create(const MString& fullName, const MString& briefName, const MObject& child1,
                                    const MObject& child2, const MObject& child3, MStatus* ReturnStatus) {
    const MObject* given[3] = {&child1, &child2, &child3};
    std::vector<Attribute*> children;
    for (const MObject* g : given) {
        // A null handle means that the slot is unused, whichever slot it is; child1, null, child3
        // gives two children at positions 0 and 1.
        if (g->isNull()) continue;
        Attribute* c = attributeOf(*g);
        // Children must be plain numbers of one type, not yet added or adopted.
        if (!c || c->kind != AttributeKind::Numeric || c->owner || c->parent || !c->children.empty() ||
            (!children.empty() && c->numericType != children.front()->numericType)) {
            setStatus(ReturnStatus, MStatus::kInvalidParameter);
            return MObject();
        }
        children.push_back(c);
    }
    if (children.size() < 2) {
        setStatus(ReturnStatus, MStatus::kInvalidParameter);
        return MObject();
    }
    MObject attr = newAttribute(fullName, briefName, AttributeKind::Numeric);
    Attribute* a = attributeOf(attr);
    const MFnNumericData::Type base = children.front()->numericType;
    const bool three = children.size() == 3;
    // Combines the child type with the count: three kFloat children give k3Float, two kInt
    // children give k2Int.
    switch (base) {
    case MFnNumericData::kDouble:
        a->numericType = three ? MFnNumericData::k3Double : MFnNumericData::k2Double;
        break;
    case MFnNumericData::kFloat:
        a->numericType = three ? MFnNumericData::k3Float : MFnNumericData::k2Float;
        break;
    case MFnNumericData::kInt:
        a->numericType = three ? MFnNumericData::k3Int : MFnNumericData::k2Int;
        break;
    case MFnNumericData::kShort:
        a->numericType = three ? MFnNumericData::k3Short : MFnNumericData::k2Short;
        break;
    // Child types without a case here, such as kBoolean, still form a compound, but unitType then
    // reads kInvalid; the real type stays on the children.
    default:
        a->numericType = MFnNumericData::kInvalid;
        break;
    }
    for (Attribute* c : children) {
        // Both directions are set together: parent marks the child as taken and answers
        // MFnAttribute::parent, while the Ref in children holds the child for the compound.
        c->parent = a;
        a->children.push_back(lidhost::Ref<Attribute>(c));
    }
    m_bound = attr;
    setStatus(ReturnStatus, MStatus::kSuccess);
    return attr;
}

MFnNumericData::Type MFnNumericAttribute::unitType(MStatus* ReturnStatus) const {
    Attribute* a = attributeOf(m_bound);
    setStatus(ReturnStatus, a ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return a ? a->numericType : MFnNumericData::kInvalid;
}

namespace {
// On a numeric compound the platform applies limits to every child.
MStatus setLimit(const MObject& bound, bool Attribute::*has, double Attribute::*value, const double* v, int n) {
    // has and value name a matching pair of fields, such as hasMin and minValue, so the same code
    // serves hard and soft limits at both ends. n is the number of doubles at v.
    Attribute* a = attributeOf(bound);
    if (!a) return MStatus::kInvalidParameter;
    if (a->children.empty()) {
        if (n != 1) return MStatus::kInvalidParameter;
        a->*has = true;
        a->*value = v[0];
        return MStatus::kSuccess;
    }
    // Checked before the first write, so a refused call changes no child. On three children, n of
    // 1 and 3 pass and n of 2 is refused.
    if (n != 1 && static_cast<std::size_t>(n) != a->children.size()) return MStatus::kInvalidParameter;
    for (std::size_t i = 0; i < a->children.size(); ++i) {
        a->children[i].get()->*has = true;
        // One value is repeated and several are spread: setMin(0) on three children writes 0, 0,
        // 0, and setMin(0, 1, 2) writes 0, 1, 2 in child order.
        a->children[i].get()->*value = v[n == 1 ? 0 : i];
    }
    return MStatus::kSuccess;
}
} // namespace

MStatus MFnNumericAttribute::setMin(double min1) {
    return setLimit(m_bound, &Attribute::hasMin, &Attribute::minValue, &min1, 1);
}
MStatus MFnNumericAttribute::setMin(double min1, double min2) {
    const double v[2] = {min1, min2};
    return setLimit(m_bound, &Attribute::hasMin, &Attribute::minValue, v, 2);
}
MStatus MFnNumericAttribute::setMin(double min1, double min2, double min3) {
    const double v[3] = {min1, min2, min3};
    return setLimit(m_bound, &Attribute::hasMin, &Attribute::minValue, v, 3);
}
MStatus MFnNumericAttribute::setMax(double max1) {
    return setLimit(m_bound, &Attribute::hasMax, &Attribute::maxValue, &max1, 1);
}
MStatus MFnNumericAttribute::setMax(double max1, double max2) {
    const double v[2] = {max1, max2};
    return setLimit(m_bound, &Attribute::hasMax, &Attribute::maxValue, v, 2);
}
MStatus MFnNumericAttribute::setMax(double max1, double max2, double max3) {
    const double v[3] = {max1, max2, max3};
    return setLimit(m_bound, &Attribute::hasMax, &Attribute::maxValue, v, 3);
}
MStatus MFnNumericAttribute::setSoftMin(double min1) {
    return setLimit(m_bound, &Attribute::hasSoftMin, &Attribute::softMin, &min1, 1);
}
MStatus MFnNumericAttribute::setSoftMax(double max1) {
    return setLimit(m_bound, &Attribute::hasSoftMax, &Attribute::softMax, &max1, 1);
}
// False can mean no minimum or no bound attribute; the status separates them. The flag read is the
// bound attribute's own, while setLimit writes to the children of a compound, so their limits are
// read by binding each child.
bool MFnNumericAttribute::hasMin(MStatus* ReturnStatus) const {
    Attribute* a = attributeOf(m_bound);
    setStatus(ReturnStatus, a ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return a && a->hasMin;
}
bool MFnNumericAttribute::hasMax(MStatus* ReturnStatus) const {
    Attribute* a = attributeOf(m_bound);
    setStatus(ReturnStatus, a ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return a && a->hasMax;
}
// The flag decides, not the value: a minimum of 0 is a real limit. Without one the call fails and
// min1 keeps what the caller had.
MStatus MFnNumericAttribute::getMin(double& min1) const {
    Attribute* a = attributeOf(m_bound);
    if (!a || !a->hasMin) return MStatus::kFailure;
    min1 = a->minValue;
    return MStatus::kSuccess;
}
MStatus MFnNumericAttribute::getMax(double& max1) const {
    Attribute* a = attributeOf(m_bound);
    if (!a || !a->hasMax) return MStatus::kFailure;
    max1 = a->maxValue;
    return MStatus::kSuccess;
}

namespace {
// Shared by the setDefault overloads. A compound is refused because its numbers live in its
// children, each of which is given its own default. isDoubleOverload tells which overload was
// called, since by now the argument has been widened to double and its original type is lost.
MStatus setNumericDefault(const MObject& bound, double value, bool isDoubleOverload) {
    Attribute* a = attributeOf(bound);
    if (!a || !a->children.empty()) return MStatus::kInvalidParameter;
    // The double overload is documented to fail on a float attribute.
    if (isDoubleOverload && a->numericType == MFnNumericData::kFloat) return MStatus::kFailure;
    a->defaultValue = value;
    return MStatus::kSuccess;
}
} // namespace

MStatus MFnNumericAttribute::setDefault(bool value) { return setNumericDefault(m_bound, value ? 1.0 : 0.0, false); }
MStatus MFnNumericAttribute::setDefault(char value) { return setNumericDefault(m_bound, value, false); }
MStatus MFnNumericAttribute::setDefault(int value) { return setNumericDefault(m_bound, value, false); }
MStatus MFnNumericAttribute::setDefault(float value) { return setNumericDefault(m_bound, value, false); }
// The literal's type picks the overload: on a kFloat attribute setDefault(0.5) arrives here and
// returns kFailure, while setDefault(0.5f) stores 0.5.
MStatus MFnNumericAttribute::setDefault(double value) { return setNumericDefault(m_bound, value, true); }
MStatus MFnNumericAttribute::getDefault(double& value) {
    Attribute* a = attributeOf(m_bound);
    if (!a) return MStatus::kInvalidParameter;
    value = a->defaultValue;
    return MStatus::kSuccess;
}

// ---- MFnEnumAttribute

LIDHOST_BIND_CTORS(MFnEnumAttribute)
MFn::Type MFnEnumAttribute::type() const { return MFn::kEnumAttribute; }
bool MFnEnumAttribute::accepts(const MObject& object) const {
    Attribute* a = attributeOf(object);
    return a && a->kind == AttributeKind::Enum;
}
// An enum holds its value as a short index, so it is also marked kShort and shares the numeric
// defaultValue field. It starts without fields; addField supplies them.
MObject MFnEnumAttribute::create(const MString& fullName, const MString& briefName, short defaultValue,
                                 MStatus* ReturnStatus) {
    MObject attr = newAttribute(fullName, briefName, AttributeKind::Enum);
    Attribute* a = attributeOf(attr);
    a->numericType = MFnNumericData::kShort;
    a->defaultValue = defaultValue;
    m_bound = attr;
    setStatus(ReturnStatus, MStatus::kSuccess);
    return attr;
}
// Names and indices are both kept unique, so fieldName and fieldIndex each have at most one
// answer. After Low = 0, adding High = 0 or Low = 1 is refused and the list stays unchanged.
MStatus MFnEnumAttribute::addField(const MString& fieldString, short index) {
    Attribute* a = attributeOf(m_bound);
    if (!a) return MStatus::kInvalidParameter;
    for (const auto& field : a->enumFields) {
        if (field.second == index || field.first == fieldString.asChar()) return MStatus::kInvalidParameter;
    }
    a->enumFields.emplace_back(fieldString.asChar(), index);
    return MStatus::kSuccess;
}
MString MFnEnumAttribute::fieldName(short index, MStatus* ReturnStatus) const {
    if (Attribute* a = attributeOf(m_bound)) {
        for (const auto& field : a->enumFields) {
            if (field.second == index) {
                setStatus(ReturnStatus, MStatus::kSuccess);
                return MString(field.first.c_str());
            }
        }
    }
    setStatus(ReturnStatus, MStatus::kInvalidParameter);
    return MString();
}
// The name must match exactly, case included. A miss returns 0, which can also be a real field
// index, so the status has to be checked.
short MFnEnumAttribute::fieldIndex(const MString& fieldString, MStatus* ReturnStatus) const {
    if (Attribute* a = attributeOf(m_bound)) {
        for (const auto& field : a->enumFields) {
            if (field.first == fieldString.asChar()) {
                setStatus(ReturnStatus, MStatus::kSuccess);
                return field.second;
            }
        }
    }
    setStatus(ReturnStatus, MStatus::kInvalidParameter);
    return 0;
}
// Scans the list because fields stay in the order they were added: with indices 5, 2, 9 the start
// value is 5 and the result is 2. An enum without fields has no range and fails.
MStatus MFnEnumAttribute::getMin(short& minValue) const {
    Attribute* a = attributeOf(m_bound);
    if (!a || a->enumFields.empty()) return MStatus::kFailure;
    minValue = a->enumFields.front().second;
    for (const auto& field : a->enumFields)
        if (field.second < minValue) minValue = field.second;
    return MStatus::kSuccess;
}
MStatus MFnEnumAttribute::getMax(short& maxValue) const {
    Attribute* a = attributeOf(m_bound);
    if (!a || a->enumFields.empty()) return MStatus::kFailure;
    maxValue = a->enumFields.front().second;
    for (const auto& field : a->enumFields)
        if (field.second > maxValue) maxValue = field.second;
    return MStatus::kSuccess;
}
MStatus MFnEnumAttribute::setDefault(short index) {
    Attribute* a = attributeOf(m_bound);
    if (!a) return MStatus::kInvalidParameter;
    a->defaultValue = index;
    return MStatus::kSuccess;
}
// Unlike the index overload, this one needs the field to exist already. An unknown name returns
// the failure of fieldIndex and leaves the default as it was.
MStatus MFnEnumAttribute::setDefault(const MString& fieldString) {
    MStatus status;
    const short index = fieldIndex(fieldString, &status);
    return status ? setDefault(index) : status;
}
MStatus MFnEnumAttribute::getDefault(short& index) const {
    Attribute* a = attributeOf(m_bound);
    if (!a) return MStatus::kInvalidParameter;
    // The default sits in a double shared with numeric attributes. The methods that write it for
    // an enum take a short, so the cast back is exact.
    index = static_cast<short>(a->defaultValue);
    return MStatus::kSuccess;
}

// ---- MFnCompoundAttribute

LIDHOST_BIND_CTORS(MFnCompoundAttribute)
MFn::Type MFnCompoundAttribute::type() const { return MFn::kCompoundAttribute; }
bool MFnCompoundAttribute::accepts(const MObject& object) const {
    Attribute* a = attributeOf(object);
    return a && a->kind == AttributeKind::Compound;
}
MObject MFnCompoundAttribute::create(const MString& full, const MString& brief, MStatus* ReturnStatus) {
    MObject attr = newAttribute(full, brief, AttributeKind::Compound);
    m_bound = attr;
    setStatus(ReturnStatus, MStatus::kSuccess);
    return attr;
}
// A child may belong to one compound at a time and cannot be its own parent. It has to be taken
// out with removeChild before another compound can accept it. New children go to the end, so the
// order of calls sets the index used by child().
MStatus MFnCompoundAttribute::addChild(const MObject& child) {
    Attribute* parent = attributeOf(m_bound);
    Attribute* c = attributeOf(child);
    if (!parent || !c || c == parent || c->parent) return MStatus::kInvalidParameter;
    // Once a node type owns the compound its layout is fixed.
    if (parent->owner) return MStatus::kFailure;
    c->parent = parent;
    parent->children.push_back(lidhost::Ref<Attribute>(c));
    return MStatus::kSuccess;
}
MStatus MFnCompoundAttribute::removeChild(const MObject& child) {
    Attribute* parent = attributeOf(m_bound);
    Attribute* c = attributeOf(child);
    if (!parent || !c || c->parent != parent || parent->owner) return MStatus::kInvalidParameter;
    const int at = parent->childIndex(c);
    // Cleared before the erase, since erasing drops the compound's Ref to the child and c is not
    // used after that. From here addChild can take the child again.
    c->parent = nullptr;
    parent->children.erase(parent->children.begin() + at);
    return MStatus::kSuccess;
}
unsigned int MFnCompoundAttribute::numChildren(MStatus* ReturnStatus) const {
    Attribute* a = attributeOf(m_bound);
    setStatus(ReturnStatus, a ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return a ? static_cast<unsigned int>(a->children.size()) : 0u;
}
// Valid indices run from 0 to numChildren() - 1. After removeChild the later children move down by
// one, so an index kept from before may name another child.
MObject MFnCompoundAttribute::child(unsigned int index, MStatus* ReturnStatus) const {
    Attribute* a = attributeOf(m_bound);
    if (!a || index >= a->children.size()) {
        setStatus(ReturnStatus, MStatus::kInvalidParameter);
        return MObject();
    }
    setStatus(ReturnStatus, MStatus::kSuccess);
    return ObjectAccess::make(a->children[index].get());
}
