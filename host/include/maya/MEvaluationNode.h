// What the evaluation manager knows of a node it is about to evaluate: which node it is and
// which of its plugs are dirty (from API 201600). Only the platform makes one, for the length
// of a node's preEvaluation, or of one call into a GPU override (current generation), where
// dirty means changed since that override's last evaluate.
#ifndef LIDHOST_MAYA_MEVALUATIONNODE_H
#define LIDHOST_MAYA_MEVALUATIONNODE_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MEvaluationNodeIterator.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

namespace lidhost {
class EvaluationRecord;
}

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MEvaluationNode {
public:
    ~MEvaluationNode();

    // The dependency node evaluated.
    MObject dependencyNode(MStatus* ReturnStatus = NULL) const;
    MEvaluationNodeIterator iterator(MStatus* ReturnStatus = NULL) const;
    // Whether a dirty plug is of that attribute or lies under one of its plugs (an element, a
    // child, an element of a child's array).
    bool dirtyPlugExists(const MObject& attribute, MStatus* ReturnStatus = NULL) const;
    // The top-most dirty plug of the attribute (kInvalidParameter and a null plug when none).
    MPlug dirtyPlug(const MObject& attribute, MStatus* ReturnStatus = NULL) const;

private:
    MEvaluationNode();
    MEvaluationNode(const MEvaluationNode&);
    MEvaluationNode& operator=(const MEvaluationNode&);
    friend struct lidhost::ObjectAccess;
    friend class MEvaluationNodeIterator;
    friend class lidhost::EvaluationRecord;
    MObject m_node;
    // preEvaluation's: the plugs dirtied since the node's last evaluation.
    lidhost::DirtyPlugs* m_plugs;
    // A GPU override's: what changed since its last evaluate (no plug list, so no iterator).
    const lidhost::EvaluationRecord* m_record;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
