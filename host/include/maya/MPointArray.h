// Growable array of MPoint; shrinking, clear() and regrowth within capacity keep the storage.
#ifndef LIDHOST_MAYA_MPOINTARRAY_H
#define LIDHOST_MAYA_MPOINTARRAY_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MStatus.h>
#include <maya/MPoint.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MPointArray {
public:
    MPointArray();
    MPointArray(const MPointArray& other);
    MPointArray(unsigned int initialSize, const MPoint& initialValue = MPoint::origin);
    MPointArray(const MPoint src[], unsigned int count);
    MPointArray(const double src[][4], unsigned int count);
    ~MPointArray();
    MPointArray& operator=(const MPointArray& other);

    unsigned int length() const { return m_length; }
    // Grown elements hold whatever the storage held.
    MStatus setLength(unsigned int length);
    MStatus clear();

    // Unchecked.
    const MPoint& operator[](unsigned int index) const { return m_data[index]; }
    MPoint& operator[](unsigned int index) { return m_data[index]; }

    // kFailure for an index past the end: set never grows the array.
    MStatus set(const MPoint& element, unsigned int index);
    MStatus set(unsigned int index, double x, double y, double z = 0.0, double w = 1.0);
    MStatus append(const MPoint& element);
    MStatus append(double x, double y, double z = 0.0, double w = 1.0);
    // kFailure for an index past the end (index == length appends).
    MStatus insert(const MPoint& element, unsigned int index);
    MStatus remove(unsigned int index);
    MStatus copy(const MPointArray& source);

private:
    void reserve(unsigned int capacity);

    MPoint* m_data;
    unsigned int m_length;
    unsigned int m_capacity;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
