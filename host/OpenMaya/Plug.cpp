// Plugs: paths from a node to an attribute or element; setting one creates what is missing.
#include "DirtyPropagation.h"
#include "Model.h"
#include "Status.h"
#include "ValueWriter.h"

#include <maya/MPlug.h>

#include <iterator>

using lidhost::Attribute;
using lidhost::ObjectAccess;
using lidhost::PlugPath;
using lidhost::setStatus;
using lidhost::Value;

MPlug::MPlug() : m_path(nullptr) {}

MPlug::MPlug(const MPlug& other) : m_path(other.m_path ? new PlugPath(*other.m_path) : nullptr) {}

// The plug stays null when either object is not of the expected kind, when the node's type lacks
// the attribute, or when a parent on the way is an array.
MPlug::MPlug(const MObject& node, const MObject& attribute) : m_path(nullptr) {
    lidhost::Node* n = ObjectAccess::as<lidhost::Node>(node);
    Attribute* a = ObjectAccess::as<Attribute>(attribute);
    if (!n || !a || !n->type->has(a)) return;
    // A child attribute names the child of a single parent; an array parent needs an index first.
    std::vector<Attribute*> chain;
    // Walking up from the attribute and inserting at the front leaves the outermost parent first,
    // the order in which the path's steps are read.
    for (Attribute* at = a; at; at = at->parent) chain.insert(chain.begin(), at);
    // The last link is left out of the test: the attribute itself may be an array, and the plug
    // then stands for the whole array.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        if (chain[i]->array) return;
    }
    m_path = new PlugPath();
    m_path->node = lidhost::Ref<lidhost::Node>(n);
    // Index -1 marks a step with no element chosen; an index of 0 or more names an element.
    for (Attribute* at : chain) m_path->steps.push_back(lidhost::PlugStep{at, -1});
}

MPlug::~MPlug() { delete m_path; }

MPlug& MPlug::operator=(const MPlug& other) {
    // Without this test, assigning a plug to itself would delete the path and then copy from it.
    if (this != &other) {
        delete m_path;
        m_path = other.m_path ? new PlugPath(*other.m_path) : nullptr;
    }
    return *this;
}

MPlug MPlug::elementByLogicalIndex(unsigned int logicalIndex, MStatus* ReturnStatus) const {
    // Only a whole-array plug can take an index; one that already names an element is refused.
    if (!m_path || !m_path->steps.back().attribute->array || m_path->steps.back().index >= 0) {
        setStatus(ReturnStatus, MStatus::kInvalidParameter);
        return MPlug();
    }
    PlugPath path(*m_path);
    path.steps.back().index = static_cast<long>(logicalIndex);
    // The plug stands for the element from now on; its data is made when a value is set, so
    // that an element only looked at (or set through a modifier and undone) stays absent.
    setStatus(ReturnStatus, MStatus::kSuccess);
    return ObjectAccess::plug(path);
}

MPlug MPlug::child(MObject& attr, MStatus* ReturnStatus) const {
    Attribute* c = ObjectAccess::as<Attribute>(attr);
    if (!m_path || !c) {
        setStatus(ReturnStatus, MStatus::kInvalidParameter);
        return MPlug();
    }
    const lidhost::PlugStep& last = m_path->steps.back();
    // The attribute must be a direct child of the last step, and an array needs its element chosen
    // first: a[2] has children to give, a alone does not.
    if (last.attribute->childIndex(c) < 0 || (last.attribute->array && last.index < 0)) {
        setStatus(ReturnStatus, MStatus::kInvalidParameter);
        return MPlug();
    }
    PlugPath path(*m_path);
    path.steps.push_back(lidhost::PlugStep{c, -1});
    setStatus(ReturnStatus, MStatus::kSuccess);
    return ObjectAccess::plug(path);
}

MPlug MPlug::child(unsigned int index, MStatus* ReturnStatus) const {
    if (!m_path || index >= m_path->steps.back().attribute->children.size()) {
        setStatus(ReturnStatus, MStatus::kInvalidParameter);
        return MPlug();
    }
    MObject attr = ObjectAccess::make(m_path->steps.back().attribute->children[index].get());
    // The other overload repeats the checks, so a whole array is refused here too, even when the
    // child index is in range.
    return child(attr, ReturnStatus);
}

MPlug MPlug::array(MStatus* ReturnStatus) const {
    if (!m_path || m_path->steps.back().index < 0) {
        setStatus(ReturnStatus, MStatus::kInvalidParameter);
        return MPlug();
    }
    // Only the last index is dropped; indices on earlier steps stay, so a[2].b[1] becomes a[2].b.
    PlugPath path(*m_path);
    path.steps.back().index = -1;
    setStatus(ReturnStatus, MStatus::kSuccess);
    return ObjectAccess::plug(path);
}

MPlug MPlug::parent(MStatus* ReturnStatus) const {
    // An element has to go through array() first: a.b[1] is refused, while a.b gives a. A path of
    // one step has no parent.
    if (!m_path || m_path->steps.size() < 2 || m_path->steps.back().index >= 0) {
        setStatus(ReturnStatus, MStatus::kInvalidParameter);
        return MPlug();
    }
    PlugPath path(*m_path);
    path.steps.pop_back();
    setStatus(ReturnStatus, MStatus::kSuccess);
    return ObjectAccess::plug(path);
}

namespace {
// Shared by the setValue overloads. The storage is found through a callback that resolves with
// creation on, which leaves it to writeNumber when to ask for it. The path itself is not changed.
MStatus setPlugNumber(PlugPath* path, double number) {
    if (!path) return MStatus::kInvalidParameter;
    const lidhost::PlugStep& last = path->steps.back();
    const Attribute* a = last.attribute;
    if (a->array && last.index < 0) return MStatus::kInvalidParameter;
    const lidhost::WriteResult written =
        lidhost::writeNumber(*a, number, lidhost::WriteRoute::PlugSetValue, [&]() -> Value* {
            // A component of a triple is stored in its parent's value.
            PlugPath owner(*path);
            // For a component, the last step is removed from a copy of the path, so the parent's
            // triple is what gets resolved. The attribute passed to writeNumber is still the
            // component's own.
            if (a->parent && a->parent->isNumericCompound()) owner.steps.pop_back();
            return lidhost::resolve(owner, true);
        });
    // A missing value is told apart from a refused one: kFailure for the first, kInvalidParameter
    // for the rest. Dirtying comes after both tests, so a write that did not happen notifies
    // nothing.
    if (written == lidhost::WriteResult::NoValue) return MStatus::kFailure;
    if (written != lidhost::WriteResult::Written) return MStatus::kInvalidParameter;
    lidhost::plugDirtied(*path);
    return MStatus::kSuccess;
}
} // namespace

MStatus MPlug::setValue(double value) { return setPlugNumber(m_path, value); }
MStatus MPlug::setValue(float value) { return setPlugNumber(m_path, value); }
MStatus MPlug::setValue(int value) { return setPlugNumber(m_path, value); }
MStatus MPlug::setValue(short value) { return setPlugNumber(m_path, value); }
MStatus MPlug::setValue(bool value) { return setPlugNumber(m_path, value ? 1.0 : 0.0); }

MObject MPlug::attribute(MStatus* ReturnStatus) const {
    setStatus(ReturnStatus, m_path ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return m_path ? ObjectAccess::make(m_path->steps.back().attribute) : MObject();
}

MObject MPlug::node(MStatus* ReturnStatus) const {
    setStatus(ReturnStatus, m_path ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return m_path ? ObjectAccess::make(m_path->node.get()) : MObject();
}

unsigned int MPlug::logicalIndex(MStatus* ReturnStatus) const {
    const bool element = m_path && m_path->steps.back().index >= 0;
    setStatus(ReturnStatus, element ? MStatus::kSuccess : MStatus::kInvalidParameter);
    // The 0 returned for a plug that is not an element looks like a real index 0; only the status
    // tells them apart.
    return element ? static_cast<unsigned int>(m_path->steps.back().index) : 0u;
}

bool MPlug::isNull(MStatus* ReturnStatus) const {
    // A null plug is a valid answer here, so the status is success either way, unlike in the other
    // queries.
    setStatus(ReturnStatus, MStatus::kSuccess);
    return m_path == nullptr;
}

bool MPlug::isArray(MStatus* ReturnStatus) const {
    setStatus(ReturnStatus, m_path ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return m_path && m_path->steps.back().attribute->array && m_path->steps.back().index < 0;
}

bool MPlug::isElement(MStatus* ReturnStatus) const {
    setStatus(ReturnStatus, m_path ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return m_path && m_path->steps.back().index >= 0;
}

unsigned int MPlug::numElements(MStatus* ReturnStatus) const {
    // isArray sets the status for a null plug, but a plug that is valid and not an array gives 0
    // with kSuccess.
    if (!isArray(ReturnStatus)) return 0u;
    PlugPath path(*m_path);
    // Resolving without creation keeps a count from making data. Stored elements are counted, not
    // the highest index: with only 2 and 7 stored, the answer is 2.
    Value* v = lidhost::resolve(path, false);
    return v ? static_cast<unsigned int>(v->elements.size()) : 0u;
}

unsigned int MPlug::evaluateNumElements(MStatus* ReturnStatus) const { return numElements(ReturnStatus); }

MString MPlug::name(MStatus* ReturnStatus) const {
    setStatus(ReturnStatus, m_path ? MStatus::kSuccess : MStatus::kInvalidParameter);
    if (!m_path) return MString();
    std::string text = m_path->node->name;
    // Each step adds a dot, its short name and, for an element, its index, as in node.a[2].b.
    for (std::size_t i = 0; i < m_path->steps.size(); ++i) {
        text += '.';
        text += m_path->steps[i].attribute->shortName;
        if (m_path->steps[i].index >= 0) text += "[" + std::to_string(m_path->steps[i].index) + "]";
    }
    return MString(text.c_str());
}

MPlug MPlug::elementByPhysicalIndex(unsigned int physicalIndex, MStatus* ReturnStatus) const {
    if (!isArray()) {
        setStatus(ReturnStatus, MStatus::kInvalidParameter);
        return MPlug();
    }
    PlugPath path(*m_path);
    Value* array = lidhost::resolve(path, false);
    // The physical index is a position among the stored elements. If only logical index 7 is
    // stored, position 0 gives element 7 and position 1 is refused.
    if (!array || physicalIndex >= array->elements.size()) {
        setStatus(ReturnStatus, MStatus::kInvalidParameter);
        return MPlug();
    }
    auto element = array->elements.begin();
    std::advance(element, physicalIndex);
    path.steps.back().index = static_cast<long>(element->first);
    setStatus(ReturnStatus, MStatus::kSuccess);
    return ObjectAccess::plug(path);
}

namespace {

// The stored value of a plug that is not an array, or null when it (or its element) is absent.
const Value* storedValue(const PlugPath* path, const Attribute*& attribute, int& component) {
    attribute = path->steps.back().attribute;
    // A component of -1 means the number is in the attribute's own value; otherwise it is the slot
    // in the parent's triple.
    component = -1;
    PlugPath owner(*path);
    // A component of a triple is stored in its parent's value.
    if (attribute->parent && attribute->parent->isNumericCompound()) {
        component = attribute->parent->childIndex(attribute);
        owner.steps.pop_back();
    }
    return lidhost::resolve(owner, false);
}

bool isWholeArray(const PlugPath* path) { return path->steps.back().attribute->array && path->steps.back().index < 0; }

MStatus readNumber(const PlugPath* path, double& number) {
    if (!path || isWholeArray(path)) return MStatus::kInvalidParameter;
    const Attribute* attribute = nullptr;
    int component = -1;
    const Value* value = storedValue(path, attribute, component);
    if (attribute->kind != lidhost::AttributeKind::Numeric && attribute->kind != lidhost::AttributeKind::Enum) {
        return MStatus::kInvalidParameter;
    }
    // A triple as a whole has no single number; its components have to be read one by one.
    if (attribute->isNumericCompound()) return MStatus::kInvalidParameter;
    if (!value) {
        // Nothing stored means the attribute still reads as its default. storedValue fills in the
        // attribute even when it returns null, which this relies on.
        number = attribute->defaultValue;
    } else if (component >= 0) {
        number = value->vec[static_cast<unsigned int>(component)];
    } else {
        number = lidhost::loadNumber(*value, *attribute);
    }
    return MStatus::kSuccess;
}

} // namespace

MStatus MPlug::getValue(MObject& value) const {
    if (!m_path || isWholeArray(m_path)) return MStatus::kInvalidParameter;
    const Attribute* attribute = nullptr;
    int component = -1;
    const Value* stored = storedValue(m_path, attribute, component);
    if (attribute->kind == lidhost::AttributeKind::Typed) {
        // A mesh that is absent gives a null object with kSuccess, so callers must test the object
        // as well as the status.
        value = stored && stored->mesh ? ObjectAccess::make(stored->mesh.get()) : MObject();
        return MStatus::kSuccess;
    }
    if (attribute->kind == lidhost::AttributeKind::Matrix) {
        // Each read makes new matrix data holding a copy, so later changes to the plug's stored
        // matrix do not show in it.
        lidhost::MatrixData* data = new lidhost::MatrixData();
        data->matrix = stored ? stored->matrix : attribute->defaultMatrix;
        value = ObjectAccess::make(data);
        return MStatus::kSuccess;
    }
    return MStatus::kInvalidParameter;
}

MStatus MPlug::getValue(double& value) const { return readNumber(m_path, value); }

MStatus MPlug::getValue(int& value) const {
    double number = 0.0;
    const MStatus status = readNumber(m_path, number);
    // The caller's variable is written only on success. The cast drops the fraction towards zero:
    // 2.9 gives 2 and -2.9 gives -2.
    if (status) value = static_cast<int>(number);
    return status;
}

MStatus MPlug::getValue(short& value) const {
    double number = 0.0;
    const MStatus status = readNumber(m_path, number);
    if (status) value = static_cast<short>(number);
    return status;
}

MObject MPlug::asMObject(MStatus* ReturnStatus) const {
    MObject value;
    const MStatus status = getValue(value);
    if (ReturnStatus) *ReturnStatus = status;
    return value;
}
