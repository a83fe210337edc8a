// What the evaluation manager knows of a node it evaluates (OpenMaya, from API 201600): which
// node it is, and which of its plugs changed for this evaluation. Only the platform makes one,
// for the length of one call that it hands the node to.
#ifndef LIDHOST_MAYA_MEVALUATIONNODE_H
#define LIDHOST_MAYA_MEVALUATIONNODE_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MObject.h>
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
    // Whether the node's attribute (an element or a child of it) changed for this evaluation.
    bool dirtyPlugExists(const MObject& attribute, MStatus* ReturnStatus = NULL) const;

private:
    MEvaluationNode();
    MEvaluationNode(const MEvaluationNode&);
    MEvaluationNode& operator=(const MEvaluationNode&);
    // The deformer evaluator's record of one evaluation makes the node it hands an override.
    friend class lidhost::EvaluationRecord;
    const lidhost::EvaluationRecord* m_record;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
