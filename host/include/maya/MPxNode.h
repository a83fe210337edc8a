// Base class of user-defined dependency nodes.
#ifndef LIDHOST_MAYA_MPXNODE_H
#define LIDHOST_MAYA_MPXNODE_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MObject.h>
#include <maya/MString.h>
#include <maya/MStatus.h>
#include <maya/MTypeId.h>
#include <maya/MPlug.h>
#include <maya/MDataBlock.h>
#include <maya/MPlugArray.h>
#if MAYA_API_VERSION >= 201600
#include <maya/MDGContext.h>
#include <maya/MEvaluationNode.h>
#endif

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MPxNode {
public:
    enum Type {
        kDependNode,
        kLocatorNode,
        kDeformerNode,
        kManipContainer,
        kSurfaceShape,
        kFieldNode,
        kEmitterNode,
        kSpringNode,
        kIkSolverNode,
        kHardwareShader,
        kHwShaderNode,
        kTransformNode,
        kObjectSet,
        kFluidEmitterNode,
        kImagePlaneNode,
        kParticleAttributeMapperNode,
        kCameraSetNode,
        kConstraintNode,
        kManipulatorNode,
        kMotionPathNode,
        kClientDeviceNode,
        kThreadedDeviceNode,
        kAssembly,
        kSkinCluster,
        kGeometryFilter,
        kBlendShape,
        kLast
    };

    MPxNode();
    virtual ~MPxNode();
    // Setup that needs thisMObject() belongs here, because the node's object is not yet attached
    // while the constructor runs.
    virtual void postConstructor();
    // An override checks which plug is asked for and returns kUnknownParameter for those it does
    // not handle.
    virtual MStatus compute(const MPlug& plug, MDataBlock& dataBlock);

    virtual Type type() const;
    virtual MString name() const;
    virtual MObject thisMObject() const;
    virtual MTypeId typeId() const;
    virtual MString typeName() const;

    // The host dirties `plug` (its value set, an element removed, a connection made, an input
    // upstream changed): called in the dependency graph's own evaluation, on the thread that
    // made the change, before anything it affects is evaluated again. `plugArray` holds the
    // plugs the attribute's affects relations dirty with it; a node may add to it.
    virtual MStatus setDependentsDirty(const MPlug& plug, MPlugArray& plugArray);
#if MAYA_API_VERSION >= 201600
    // The evaluation manager, which turns dirty propagation off (no setDependentsDirty), is
    // about to evaluate the node; `evaluationNode` says which of its plugs are dirty.
    virtual MStatus preEvaluation(const MDGContext& context, const MEvaluationNode& evaluationNode);
#endif

    static MStatus addAttribute(const MObject& attr);
    // Both attributes must already have been added with addAttribute(). Without this link, a
    // change to the input does not mark the output for recomputing.
    static MStatus attributeAffects(const MObject& whenChanges, const MObject& isAffected);

protected:
    OPENMAYA_DEPRECATED(2019, "use schedulingType instead") virtual void setMPSafe(bool flag);

private:
    MPxNode(const MPxNode&);
    MPxNode& operator=(const MPxNode&);
    friend struct lidhost::ObjectAccess;
    lidhost::Object* m_node;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
