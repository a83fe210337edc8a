// Growable array of MFloatPoint; shrinking, clear() and regrowth within capacity keep the storage.
#ifndef LIDHOST_MAYA_MFLOATPOINTARRAY_H
#define LIDHOST_MAYA_MFLOATPOINTARRAY_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MStatus.h>
#include <maya/MFloatPoint.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MFloatPointArray {
public:
    MFloatPointArray();
    MFloatPointArray(const MFloatPointArray& other);
    MFloatPointArray(unsigned int initialSize, const MFloatPoint& initialValue = MFloatPoint::origin);
    MFloatPointArray(const MFloatPoint src[], unsigned int count);
    MFloatPointArray(const float src[][4], unsigned int count);
    ~MFloatPointArray();
    MFloatPointArray& operator=(const MFloatPointArray& other);

    unsigned int length() const { return m_length; }
    // Grown elements hold whatever the storage held.
    MStatus setLength(unsigned int length);
    MStatus clear();

    // Unchecked.
    const MFloatPoint& operator[](unsigned int index) const { return m_data[index]; }
    MFloatPoint& operator[](unsigned int index) { return m_data[index]; }

    // kFailure for an index past the end: set never grows the array.
    MStatus set(const MFloatPoint& element, unsigned int index);
    MStatus set(unsigned int index, float x, float y, float z = 0.0f, float w = 1.0f);
    MStatus append(const MFloatPoint& element);
    MStatus append(float x, float y, float z = 0.0f, float w = 1.0f);
    // kFailure for an index past the end (index == length appends).
    MStatus insert(const MFloatPoint& element, unsigned int index);
    MStatus remove(unsigned int index);
    MStatus copy(const MFloatPointArray& source);

private:
    void reserve(unsigned int capacity);

    MFloatPoint* m_data;
    unsigned int m_length;
    unsigned int m_capacity;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
