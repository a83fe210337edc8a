// One storage implementation serves all the array classes (ArrayStorage.h).
#include <maya/MFloatPointArray.h>

#include "ArrayStorage.h"

namespace {
// Each method wraps the array's own pointer, length and capacity in a short-lived Storage, which
// does the work on them.
typedef lidhost::ArrayStorage<MFloatPoint> Storage;
} // namespace

MFloatPointArray::MFloatPointArray() : m_data(NULL), m_length(0), m_capacity(0) {}

// The members must describe an empty array before copy() runs, since it treats them as existing
// storage. The other constructors start the same way.
MFloatPointArray::MFloatPointArray(const MFloatPointArray& other) : m_data(NULL), m_length(0), m_capacity(0) {
    copy(other);
}

MFloatPointArray::MFloatPointArray(unsigned int initialSize, const MFloatPoint& initialValue)
    : m_data(NULL), m_length(0), m_capacity(0) {
    Storage(m_data, m_length, m_capacity).fill(initialSize, initialValue);
}

MFloatPointArray::MFloatPointArray(const MFloatPoint src[], unsigned int count)
    : m_data(NULL), m_length(0), m_capacity(0) {
    Storage(m_data, m_length, m_capacity).assign(src, count);
}

// Each row of four floats becomes one point, in the order x, y, z, w.
MFloatPointArray::MFloatPointArray(const float src[][4], unsigned int count)
    : m_data(NULL), m_length(0), m_capacity(0) {
    Storage(m_data, m_length, m_capacity).assign(src, count);
}

// The Storage wrapper is only temporary, so the elements have to be released explicitly here.
MFloatPointArray::~MFloatPointArray() { Storage(m_data, m_length, m_capacity).release(); }

MFloatPointArray& MFloatPointArray::operator=(const MFloatPointArray& other) {
    copy(other);
    return *this;
}

void MFloatPointArray::reserve(unsigned int capacity) { Storage(m_data, m_length, m_capacity).reserve(capacity); }
MStatus MFloatPointArray::setLength(unsigned int length) {
    return Storage(m_data, m_length, m_capacity).setLength(length);
}
MStatus MFloatPointArray::clear() { return Storage(m_data, m_length, m_capacity).setLength(0); }
MStatus MFloatPointArray::set(const MFloatPoint& element, unsigned int index) {
    return Storage(m_data, m_length, m_capacity).set(element, index);
}
// The index comes first here but last in the overload above.
MStatus MFloatPointArray::set(unsigned int index, float x, float y, float z, float w) {
    return Storage(m_data, m_length, m_capacity).set(MFloatPoint(x, y, z, w), index);
}
// Appending is inserting at the current length, one past the last element.
MStatus MFloatPointArray::append(const MFloatPoint& element) {
    return Storage(m_data, m_length, m_capacity).insert(element, m_length);
}
MStatus MFloatPointArray::append(float x, float y, float z, float w) { return append(MFloatPoint(x, y, z, w)); }
MStatus MFloatPointArray::insert(const MFloatPoint& element, unsigned int index) {
    return Storage(m_data, m_length, m_capacity).insert(element, index);
}
MStatus MFloatPointArray::remove(unsigned int index) { return Storage(m_data, m_length, m_capacity).remove(index); }
// Passes only the elements and length of the source; its spare capacity plays no part.
MStatus MFloatPointArray::copy(const MFloatPointArray& source) {
    return Storage(m_data, m_length, m_capacity).copy(source.m_data, source.m_length);
}
