// What the MEvaluationNode handed to a GPU override reads: whether an attribute's values changed
// since that override's last evaluate. The deformer evaluator (current generation) keeps it;
// the evaluation node itself is the same in every generation.
#pragma once

#include "Model.h"
#include "Object.h"

#include <maya/MEvaluationNode.h>

namespace lidhost {

class LIDHOST_API EvaluationRecord {
public:
    explicit EvaluationRecord(Node* node) {
        m_evaluationNode.m_node = ObjectAccess::make(node);
        m_evaluationNode.m_record = this;
    }
    virtual ~EvaluationRecord() {}
    EvaluationRecord(const EvaluationRecord&) = delete;
    EvaluationRecord& operator=(const EvaluationRecord&) = delete;

    // Whether the attribute (an element or a child of it) changed since the last evaluate.
    virtual bool changed(Attribute* attribute) const = 0;
    // What the override is handed for this evaluation.
    const MEvaluationNode& evaluationNode() const { return m_evaluationNode; }

private:
    MEvaluationNode m_evaluationNode;
};

} // namespace lidhost
