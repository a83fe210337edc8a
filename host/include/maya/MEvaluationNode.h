// A node as the evaluation manager schedules it (OpenMaya, 2016 and later): which node it is,
// and which of its plugs were dirtied since it last ran.
#ifndef LIDHOST_MAYA_MEVALUATIONNODE_H
#define LIDHOST_MAYA_MEVALUATIONNODE_H

#include <maya/MTypes.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

namespace lidhost {
class EvaluationRecord;
}

class LIDHOST_API MEvaluationNode {
public:
    // The dependency node evaluated.
    MObject dependencyNode(MStatus* ReturnStatus = NULL) const;
    // Whether the node's attribute (an element or a child of it) changed for this evaluation.
    bool dirtyPlugExists(const MObject& attribute, MStatus* ReturnStatus = NULL) const;

    // Made by the host only.
    explicit MEvaluationNode(const lidhost::EvaluationRecord* record);

private:
    const lidhost::EvaluationRecord* m_record;
};

#endif
