// Function set for dependency nodes: a node's name and type.
#ifndef LIDHOST_MAYA_MFNDEPENDENCYNODE_H
#define LIDHOST_MAYA_MFNDEPENDENCYNODE_H

#include <maya/MApiNamespace.h>

#include <maya/MFnBase.h>
#include <maya/MPxNode.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MFnDependencyNode : public MFnBase {
public:
    MFnDependencyNode();
    // Takes a non-const reference and, unlike the attribute sets, has no const overload, so a
    // const MObject cannot be bound here.
    MFnDependencyNode(MObject& object, MStatus* ReturnStatus = NULL);
    virtual ~MFnDependencyNode();
    virtual MFn::Type type() const;

    MString name(MStatus* ReturnStatus = NULL) const;
    MTypeId typeId(MStatus* ReturnStatus = NULL) const;
    MString typeName(MStatus* ReturnStatus = NULL) const;
    // The plug-in's own object for a node of a plug-in type; NULL for any other node.
    MPxNode* userNode(MStatus* ReturnStatus = NULL) const;

protected:
    virtual bool accepts(const MObject& object) const;

private:
    MFnDependencyNode(const MFnDependencyNode&);
    MFnDependencyNode& operator=(const MFnDependencyNode&);
};

OPENMAYA_NAMESPACE_CLOSE

#endif
