// Growable array of MVector; shrinking, clear() and regrowth within capacity keep the storage.
#ifndef LIDHOST_MAYA_MVECTORARRAY_H
#define LIDHOST_MAYA_MVECTORARRAY_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MStatus.h>
#include <maya/MVector.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MVectorArray {
public:
    MVectorArray();
    MVectorArray(const MVectorArray& other);
    MVectorArray(unsigned int initialSize, const MVector& initialValue = MVector::zero);
    MVectorArray(const MVector src[], unsigned int count);
    MVectorArray(const double src[][3], unsigned int count);
    ~MVectorArray();
    MVectorArray& operator=(const MVectorArray& other);

    unsigned int length() const { return m_length; }
    // Grown elements hold whatever the storage held.
    MStatus setLength(unsigned int length);
    MStatus clear();

    // Unchecked.
    const MVector& operator[](unsigned int index) const { return m_data[index]; }
    MVector& operator[](unsigned int index) { return m_data[index]; }

    // kFailure for an index past the end: set never grows the array.
    MStatus set(const MVector& element, unsigned int index);
    MStatus append(const MVector& element);
    // kFailure for an index past the end (index == length appends).
    MStatus insert(const MVector& element, unsigned int index);
    MStatus remove(unsigned int index);
    MStatus copy(const MVectorArray& source);

private:
    void reserve(unsigned int capacity);

    MVector* m_data;
    unsigned int m_length;
    unsigned int m_capacity;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
