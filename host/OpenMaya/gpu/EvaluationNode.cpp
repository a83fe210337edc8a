// MEvaluationNode over the evaluator's record of one evaluation.
#include "DeviceEvaluator.h"

#include <maya/MEvaluationNode.h>

MEvaluationNode::MEvaluationNode(const lidhost::EvaluationRecord* record) : m_record(record) {}

MObject MEvaluationNode::dependencyNode(MStatus* ReturnStatus) const {
    const bool known = m_record != nullptr && m_record->node != nullptr;
    if (ReturnStatus != nullptr) *ReturnStatus = known ? MStatus::kSuccess : MStatus::kFailure;
    return known ? lidhost::ObjectAccess::make(m_record->node) : MObject();
}

bool MEvaluationNode::dirtyPlugExists(const MObject& attribute, MStatus* ReturnStatus) const {
    const lidhost::Attribute* asked = lidhost::ObjectAccess::as<lidhost::Attribute>(attribute);
    if (ReturnStatus != nullptr) *ReturnStatus = asked != nullptr ? MStatus::kSuccess : MStatus::kInvalidParameter;
    if (m_record == nullptr || asked == nullptr) return false;
    if (m_record->everything) return true;
    while (asked->parent != nullptr) asked = asked->parent;
    return m_record->modified.count(asked) > 0;
}
