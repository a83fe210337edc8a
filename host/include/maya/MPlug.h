// A connection point on a node: an attribute, or an element of an array attribute.
#ifndef LIDHOST_MAYA_MPLUG_H
#define LIDHOST_MAYA_MPLUG_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

namespace lidhost {
struct PlugPath;
}

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MPlug {
public:
    MPlug();
    MPlug(const MPlug& other);
    MPlug(const MObject& node, const MObject& attribute);
    ~MPlug();
    MPlug& operator=(const MPlug& other);

    MPlug elementByLogicalIndex(unsigned int logicalIndex, MStatus* ReturnStatus = NULL) const;
    // The element at that position among those present (0 ... numElements - 1); creates none.
    MPlug elementByPhysicalIndex(unsigned int physicalIndex, MStatus* ReturnStatus = NULL) const;
    MPlug child(MObject& attr, MStatus* ReturnStatus = NULL) const;
    MPlug child(unsigned int index, MStatus* ReturnStatus = NULL) const;
    // The array plug of an element; kInvalidParameter and a null plug for any other plug.
    MPlug array(MStatus* ReturnStatus = NULL) const;
    // The compound plug of a child; kInvalidParameter and a null plug for any other plug.
    MPlug parent(MStatus* ReturnStatus = NULL) const;

    MStatus setValue(double value);
    MStatus setValue(float value);
    MStatus setValue(int value);
    MStatus setValue(short value);
    MStatus setValue(bool value);

    // The plug's value outside a compute; an absent element reads the attribute's default.
    // Typed and matrix data come as a data object (a mesh, a matrix); no data: a null object.
    MStatus getValue(MObject& value) const;
    MStatus getValue(double& value) const;
    MStatus getValue(int& value) const;
    MStatus getValue(short& value) const;
    MObject asMObject(MStatus* ReturnStatus = NULL) const;

    MObject attribute(MStatus* ReturnStatus = NULL) const;
    MObject node(MStatus* ReturnStatus = NULL) const;
    unsigned int logicalIndex(MStatus* ReturnStatus = NULL) const;
    bool isNull(MStatus* ReturnStatus = NULL) const;
    bool isArray(MStatus* ReturnStatus = NULL) const;
    bool isElement(MStatus* ReturnStatus = NULL) const;
    // The elements present. On the platform, only those already evaluated: a caller outside
    // compute asks evaluateNumElements, which evaluates the array first. The stand-in's arrays
    // hold no unevaluated element, so both count the same here.
    unsigned int numElements(MStatus* ReturnStatus = NULL) const;
    unsigned int evaluateNumElements(MStatus* ReturnStatus = NULL) const;
    MString name(MStatus* ReturnStatus = NULL) const;

private:
    friend struct lidhost::ObjectAccess;
    lidhost::PlugPath* m_path;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
