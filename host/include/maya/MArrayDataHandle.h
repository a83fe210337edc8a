// Handle on an array value in a data block: sparse elements keyed by logical index.
// A fresh handle stands on its first element.
#ifndef LIDHOST_MAYA_MARRAYDATAHANDLE_H
#define LIDHOST_MAYA_MARRAYDATAHANDLE_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MDataHandle.h>
#include <maya/MStatus.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MArrayDataHandle {
public:
    MArrayDataHandle(const MDataHandle& in, MStatus* ReturnStatus = NULL);
    MArrayDataHandle(const MArrayDataHandle& other);
    MArrayDataHandle& operator=(const MArrayDataHandle& other);

    unsigned int elementCount(MStatus* ReturnStatus = NULL);
    MStatus next();
    unsigned int elementIndex(MStatus* ReturnStatus = NULL);
    MStatus jumpToElement(unsigned int index);
    MStatus jumpToArrayElement(unsigned int position);
    MDataHandle inputValue(MStatus* ReturnStatus = NULL);
    MDataHandle outputValue(MStatus* ReturnStatus = NULL);
    MArrayDataHandle inputArrayValue(MStatus* ReturnStatus = NULL);
    MArrayDataHandle outputArrayValue(MStatus* ReturnStatus = NULL);
    MStatus setClean();
    MStatus setAllClean();

private:
    MArrayDataHandle();
    friend struct lidhost::ObjectAccess;
    lidhost::Value* m_array;
    lidhost::Attribute* m_attribute;
    unsigned int m_index;
    bool m_onElement;
    // The stand-in's own place on the element at m_index: its position in the array's list of
    // elements, taken as it stands only while that list is the one it was taken in, so that
    // walking an array costs a step per element rather than a search.
    unsigned int m_position;
    unsigned long m_generation;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
