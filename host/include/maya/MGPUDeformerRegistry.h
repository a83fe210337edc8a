// Registering a GPU override for a deformer node type (OpenMayaAnim, 2016 and later).
// Current generation (2018 and later) signatures. Current generation only.
#ifndef LIDHOST_MAYA_MGPUDEFORMERREGISTRY_H
#define LIDHOST_MAYA_MGPUDEFORMERREGISTRY_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MDataBlock.h>
#include <maya/MEvaluationNode.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxGPUDeformer.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

// What the evaluator asks of a registration: a new override, and whether a node may use one.
// Kept by the plug-in for as long as it is registered.
class LIDHOST_API MGPUDeformerRegistrationInfo {
public:
    MGPUDeformerRegistrationInfo() {}
    virtual ~MGPUDeformerRegistrationInfo() {}
    virtual MPxGPUDeformer* createGPUDeformer() = 0;
    // The node where it stands in the graph (what feeds it, what it feeds), asked once as the
    // evaluation graph is built (2018; one validateNode before).
    virtual bool validateNodeInGraph(MDataBlock& block, const MEvaluationNode& evaluationNode, const MPlug& plug,
                                     MStringArray* messages) = 0;
    // The node's values, asked as the graph is built and again whenever a conditional attribute
    // of the registration changes (2018). False: the node runs its CPU deform, and the messages
    // say why.
    virtual bool validateNodeValues(MDataBlock& block, const MEvaluationNode& evaluationNode, const MPlug& plug,
                                    MStringArray* messages) = 0;

private:
    MGPUDeformerRegistrationInfo(const MGPUDeformerRegistrationInfo&);
    MGPUDeformerRegistrationInfo& operator=(const MGPUDeformerRegistrationInfo&);
};

class LIDHOST_API MGPUDeformerRegistry {
public:
    // One override per node type at a time; a second registration for the type fails.
    static MStatus registerGPUDeformerCreator(const MString& nodeClassName, const MString& registrantId,
                                              MGPUDeformerRegistrationInfo* registrationInfo);
    static MStatus deregisterGPUDeformerCreator(const MString& nodeClassName, const MString& registrantId);
    // A change of this attribute's value makes the evaluator ask validateNodeValues again.
    static MStatus addConditionalAttribute(const MString& nodeClassName, const MString& registrantId,
                                           const MObject& conditionalAttribute);
};

OPENMAYA_NAMESPACE_CLOSE

#endif
