// Plugs: paths from a node to an attribute or element; setting one creates what is missing.
#include "Model.h"
#include "Status.h"
#include "ValueWriter.h"

#include <maya/MPlug.h>

using lidhost::Attribute;
using lidhost::ObjectAccess;
using lidhost::PlugPath;
using lidhost::setStatus;
using lidhost::Value;

MPlug::MPlug() : m_path(nullptr) {}

MPlug::MPlug(const MPlug& other) : m_path(other.m_path ? new PlugPath(*other.m_path) : nullptr) {}

MPlug::MPlug(const MObject& node, const MObject& attribute) : m_path(nullptr) {
    lidhost::Node* n = ObjectAccess::as<lidhost::Node>(node);
    Attribute* a = ObjectAccess::as<Attribute>(attribute);
    if (!n || !a || !n->type->has(a)) return;
    // A child attribute names the child of a single parent; an array parent needs an index first.
    std::vector<Attribute*> chain;
    for (Attribute* at = a; at; at = at->parent) chain.insert(chain.begin(), at);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        if (chain[i]->array) return;
    }
    m_path = new PlugPath();
    m_path->node = lidhost::Ref<lidhost::Node>(n);
    for (Attribute* at : chain) m_path->steps.push_back(lidhost::PlugStep{at, -1});
}

MPlug::~MPlug() { delete m_path; }

MPlug& MPlug::operator=(const MPlug& other) {
    if (this != &other) {
        delete m_path;
        m_path = other.m_path ? new PlugPath(*other.m_path) : nullptr;
    }
    return *this;
}

MPlug MPlug::elementByLogicalIndex(unsigned int logicalIndex, MStatus* ReturnStatus) const {
    if (!m_path || !m_path->steps.back().attribute->array || m_path->steps.back().index >= 0) {
        setStatus(ReturnStatus, MStatus::kInvalidParameter);
        return MPlug();
    }
    PlugPath path(*m_path);
    path.steps.back().index = static_cast<long>(logicalIndex);
    // The element plug exists from now on, holding the attribute's default.
    lidhost::resolve(path, true);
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
    return child(attr, ReturnStatus);
}

namespace {
MStatus setPlugNumber(PlugPath* path, double number) {
    if (!path) return MStatus::kInvalidParameter;
    const lidhost::PlugStep& last = path->steps.back();
    const Attribute* a = last.attribute;
    if (a->array && last.index < 0) return MStatus::kInvalidParameter;
    const lidhost::WriteResult written =
        lidhost::writeNumber(*a, number, lidhost::WriteRoute::PlugSetValue, [&]() -> Value* {
            // A component of a triple is stored in its parent's value.
            PlugPath owner(*path);
            if (a->parent && a->parent->isNumericCompound()) owner.steps.pop_back();
            return lidhost::resolve(owner, true);
        });
    if (written == lidhost::WriteResult::NoValue) return MStatus::kFailure;
    return written == lidhost::WriteResult::Written ? MStatus::kSuccess : MStatus::kInvalidParameter;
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
    return element ? static_cast<unsigned int>(m_path->steps.back().index) : 0u;
}

bool MPlug::isNull(MStatus* ReturnStatus) const {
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
    if (!isArray(ReturnStatus)) return 0u;
    PlugPath path(*m_path);
    Value* v = lidhost::resolve(path, false);
    return v ? static_cast<unsigned int>(v->elements.size()) : 0u;
}

MString MPlug::name(MStatus* ReturnStatus) const {
    setStatus(ReturnStatus, m_path ? MStatus::kSuccess : MStatus::kInvalidParameter);
    if (!m_path) return MString();
    std::string text = m_path->node->name;
    for (std::size_t i = 0; i < m_path->steps.size(); ++i) {
        text += '.';
        text += m_path->steps[i].attribute->shortName;
        if (m_path->steps[i].index >= 0) text += "[" + std::to_string(m_path->steps[i].index) + "]";
    }
    return MString(text.c_str());
}
