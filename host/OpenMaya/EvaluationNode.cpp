// The evaluation manager's view of a node about to be evaluated, and evaluation contexts.
#include "DirtyPropagation.h"
#include "EvaluationRecord.h"
#include "Status.h"

#include <maya/MDGContext.h>
#include <maya/MEvaluationNode.h>
#include <maya/MEvaluationNodeIterator.h>

using lidhost::DirtyPlugs;
using lidhost::ObjectAccess;
using lidhost::PlugPath;
using lidhost::setStatus;

MDGContext MDGContext::fsNormal;

MDGContext::MDGContext() : m_normal(true) {}
MDGContext::MDGContext(const MDGContext& other) : m_normal(other.m_normal) {}
MDGContext::~MDGContext() {}
MDGContext& MDGContext::operator=(const MDGContext& other) {
    m_normal = other.m_normal;
    return *this;
}
bool MDGContext::isNormal(MStatus* ReturnStatus) const {
    setStatus(ReturnStatus, MStatus::kSuccess);
    return m_normal;
}

MEvaluationNode::MEvaluationNode() : m_node(), m_plugs(nullptr), m_record(nullptr) {}
MEvaluationNode::~MEvaluationNode() {}

// The status reports failure for an evaluation node that was not filled in, whose object is null.
MObject MEvaluationNode::dependencyNode(MStatus* ReturnStatus) const {
    setStatus(ReturnStatus, m_node.isNull() ? MStatus::kFailure : MStatus::kSuccess);
    return m_node;
}

// The iterator points at the same plug list and does not copy it, so it must not outlive that
// list.
MEvaluationNodeIterator MEvaluationNode::iterator(MStatus* ReturnStatus) const {
    return MEvaluationNodeIterator(*this, ReturnStatus);
}

namespace {
// Where `attribute` stands on the path, or -1.
long stepOf(const PlugPath& path, const lidhost::Attribute* attribute) {
    for (std::size_t s = 0; s < path.steps.size(); ++s) {
        if (path.steps[s].attribute == attribute) return static_cast<long>(s);
    }
    return -1;
}
} // namespace

// With a record present, the record alone answers and the plug list is not searched. Otherwise an
// attribute counts as dirty when it stands anywhere on a dirtied path, so a dirtied child or
// element makes its parents dirty too.
bool MEvaluationNode::dirtyPlugExists(const MObject& attribute, MStatus* ReturnStatus) const {
    const lidhost::Attribute* a = ObjectAccess::as<lidhost::Attribute>(attribute);
    setStatus(ReturnStatus, a ? MStatus::kSuccess : MStatus::kInvalidParameter);
    if (a && m_record) return m_record->changed(const_cast<lidhost::Attribute*>(a));
    if (!a || !m_plugs) return false;
    for (const PlugPath& path : m_plugs->plugs) {
        if (stepOf(path, a) >= 0) return true;
    }
    return false;
}

// Cuts each dirtied path off at the asked attribute and merges the results into one plug. With
// weights[3] and weights[5] dirtied, asking for weights first gives weights[3]; the second index
// differs, so the index becomes -1 and the plug names the whole array.
MPlug MEvaluationNode::dirtyPlug(const MObject& attribute, MStatus* ReturnStatus) const {
    const lidhost::Attribute* a = ObjectAccess::as<lidhost::Attribute>(attribute);
    bool found = false;
    PlugPath top;
    if (a && m_plugs) {
        for (const PlugPath& path : m_plugs->plugs) {
            const long at = stepOf(path, a);
            if (at < 0) continue;
            PlugPath cut = path;
            // The step's position is counted from 0, so one more is kept and the asked attribute
            // ends the path.
            cut.steps.resize(static_cast<std::size_t>(at) + 1);
            if (!found) {
                top = cut;
                found = true;
            } else if (top.steps.back().index != cut.steps.back().index) {
                // Elements of several indices: the array itself is the top-most plug.
                top.steps.back().index = -1;
            }
        }
    }
    // A valid attribute that is not dirty also gives kInvalidParameter here, while dirtyPlugExists
    // reports success and false for it.
    setStatus(ReturnStatus, found ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return found ? ObjectAccess::plug(top) : MPlug();
}

MEvaluationNodeIterator::MEvaluationNodeIterator(const MEvaluationNode& node, MStatus* ReturnStatus)
    : m_plugs(node.m_plugs), m_position(0) {
    // Without a plug list the iterator is done from the start, so a loop that ignores this status
    // still ends.
    setStatus(ReturnStatus, m_plugs ? MStatus::kSuccess : MStatus::kFailure);
}

MEvaluationNodeIterator::MEvaluationNodeIterator(const MEvaluationNodeIterator& other)
    : m_plugs(other.m_plugs), m_position(other.m_position) {}

MEvaluationNodeIterator::~MEvaluationNodeIterator() {}

MEvaluationNodeIterator& MEvaluationNodeIterator::operator=(MEvaluationNodeIterator& other) {
    m_plugs = other.m_plugs;
    m_position = other.m_position;
    return *this;
}

MPlug MEvaluationNodeIterator::plug() {
    if (isDone()) return MPlug();
    return ObjectAccess::plug(m_plugs->plugs[m_position]);
}

bool MEvaluationNodeIterator::isDone() const { return !m_plugs || m_position >= m_plugs->plugs.size(); }

void MEvaluationNodeIterator::next() {
    // Stops one past the last plug, where plug() gives a null plug, so extra calls do no harm.
    if (!isDone()) ++m_position;
}

void MEvaluationNodeIterator::reset() { m_position = 0; }

#if MAYA_API_VERSION >= 201600
namespace lidhost {
// The evaluation node lives on this stack frame and points at the caller's plugs, so the plug-in
// may use it, and iterators made from it, only during the call. No record is set, so
// dirtyPlugExists searches the plugs. The plug-in's status is returned for the caller to judge.
MStatus ObjectAccess::preEvaluate(MPxNode& user, DirtyPlugs& plugs) {
    MEvaluationNode evaluationNode;
    evaluationNode.m_node = user.thisMObject();
    evaluationNode.m_plugs = &plugs;
    return user.preEvaluation(MDGContext::fsNormal, evaluationNode);
}
} // namespace lidhost
#endif
