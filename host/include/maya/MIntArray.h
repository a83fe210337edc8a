// Growable array of int; shrinking, clear() and regrowth within capacity keep the storage.
#ifndef LIDHOST_MAYA_MINTARRAY_H
#define LIDHOST_MAYA_MINTARRAY_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MStatus.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MIntArray {
public:
    MIntArray();
    MIntArray(const MIntArray& other);
    MIntArray(unsigned int initialSize, int initialValue = 0);
    MIntArray(const int src[], unsigned int count);
    ~MIntArray();
    MIntArray& operator=(const MIntArray& other);

    unsigned int length() const { return m_length; }
    // Grown elements hold whatever the storage held.
    MStatus setLength(unsigned int length);
    MStatus clear();

    // Unchecked.
    int operator[](unsigned int index) const { return m_data[index]; }
    int& operator[](unsigned int index) { return m_data[index]; }

    // kFailure for an index past the end: set never grows the array.
    MStatus set(int element, unsigned int index);
    MStatus append(int element);
    // kFailure for an index past the end (index == length appends).
    MStatus insert(int element, unsigned int index);
    MStatus remove(unsigned int index);
    MStatus copy(const MIntArray& source);

private:
    void reserve(unsigned int capacity);

    int* m_data;
    unsigned int m_length;
    unsigned int m_capacity;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
