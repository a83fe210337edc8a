// A node's storage for one evaluation; only the platform makes one.
#ifndef LIDHOST_MAYA_MDATABLOCK_H
#define LIDHOST_MAYA_MDATABLOCK_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MArrayDataHandle.h>
#include <maya/MDataHandle.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

// Turns a plug or an attribute object into a handle on a value stored for the node, either a
// single value or an array the caller can step through. The block holds nothing but a node
// pointer, and values are read and written through the handles it gives out. Asking for a handle
// and marking a value clean are separate calls.
OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MDataBlock {
public:
    // A plug can name one element of an array attribute, which an attribute object alone cannot.
    MDataHandle inputValue(const MPlug& plug, MStatus* ReturnStatus = NULL);
    MDataHandle inputValue(const MObject& attribute, MStatus* ReturnStatus = NULL);
    MDataHandle outputValue(const MPlug& plug, MStatus* ReturnStatus = NULL);
    MDataHandle outputValue(const MObject& attribute, MStatus* ReturnStatus = NULL);
    MArrayDataHandle inputArrayValue(const MPlug& plug, MStatus* ReturnStatus = NULL);
    MArrayDataHandle inputArrayValue(const MObject& attribute, MStatus* ReturnStatus = NULL);
    MArrayDataHandle outputArrayValue(const MPlug& plug, MStatus* ReturnStatus = NULL);
    MArrayDataHandle outputArrayValue(const MObject& attribute, MStatus* ReturnStatus = NULL);
    MStatus setClean(const MPlug& plug);
    MStatus setClean(const MObject& attribute);
    bool isClean(const MPlug& plug);
    bool isClean(const MObject& attribute);

private:
    // Construction and copying are private, so outside code has to pass a block by reference or
    // pointer.
    MDataBlock();
    MDataBlock(const MDataBlock&);
    MDataBlock& operator=(const MDataBlock&);
    friend struct lidhost::ObjectAccess;
    lidhost::Object* m_node;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
