// Base class of user-defined deformers: the platform copies input geometry to output and
// calls deform() on it, once per deformed geometry.
#ifndef LIDHOST_MAYA_MPXDEFORMERNODE_H
#define LIDHOST_MAYA_MPXDEFORMERNODE_H

#include <maya/MApiNamespace.h>

#include <maya/MPxNode.h>
#include <maya/MDataBlock.h>
#include <maya/MItGeometry.h>
#include <maya/MMatrix.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MPxDeformerNode : public MPxNode {
public:
    MPxDeformerNode();
    virtual ~MPxDeformerNode();
    virtual MPxNode::Type type() const;
    virtual MStatus deform(MDataBlock& block, MItGeometry& iter, const MMatrix& mat, unsigned int multiIndex);
    // weightList[multiIndex].weights[wtIndex]; 1 where either element is absent.
    float weightValue(MDataBlock& mblock, unsigned int multiIndex, unsigned int wtIndex);

    static MObject input;
    static MObject inputGeom;
    static MObject groupId;
    static MObject outputGeom;
    static MObject envelope;
    static MObject weightList;
    static MObject weights;

private:
    MPxDeformerNode(const MPxDeformerNode&);
    MPxDeformerNode& operator=(const MPxDeformerNode&);
};

OPENMAYA_NAMESPACE_CLOSE

#endif
