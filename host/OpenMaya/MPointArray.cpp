// One storage implementation serves all the array classes (ArrayStorage.h).
#include <maya/MPointArray.h>

#include "ArrayStorage.h"

namespace {
// Methods build a short-lived Storage over the array's three members and forward to it. Nothing is
// written back by hand, so changes reach the array through those members.
typedef lidhost::ArrayStorage<MPoint> Storage;
} // namespace

MPointArray::MPointArray() : m_data(NULL), m_length(0), m_capacity(0) {}

// The members have to describe an empty array before copy() runs, because it works on them.
MPointArray::MPointArray(const MPointArray& other) : m_data(NULL), m_length(0), m_capacity(0) { copy(other); }

MPointArray::MPointArray(unsigned int initialSize, const MPoint& initialValue)
    : m_data(NULL), m_length(0), m_capacity(0) {
    Storage(m_data, m_length, m_capacity).fill(initialSize, initialValue);
}

MPointArray::MPointArray(const MPoint src[], unsigned int count) : m_data(NULL), m_length(0), m_capacity(0) {
    Storage(m_data, m_length, m_capacity).assign(src, count);
}

// count is in rows of four doubles, one row for a point, so a count of 2 covers eight doubles.
MPointArray::MPointArray(const double src[][4], unsigned int count) : m_data(NULL), m_length(0), m_capacity(0) {
    Storage(m_data, m_length, m_capacity).assign(src, count);
}

MPointArray::~MPointArray() { Storage(m_data, m_length, m_capacity).release(); }

// Drops the status that copy() returns; a caller that needs it can call copy() itself.
MPointArray& MPointArray::operator=(const MPointArray& other) {
    copy(other);
    return *this;
}

void MPointArray::reserve(unsigned int capacity) { Storage(m_data, m_length, m_capacity).reserve(capacity); }
MStatus MPointArray::setLength(unsigned int length) { return Storage(m_data, m_length, m_capacity).setLength(length); }
// Sets the length to 0 and leaves release() to the destructor.
MStatus MPointArray::clear() { return Storage(m_data, m_length, m_capacity).setLength(0); }
MStatus MPointArray::set(const MPoint& element, unsigned int index) {
    return Storage(m_data, m_length, m_capacity).set(element, index);
}
// The index comes first here, but last in the overload that takes a point.
MStatus MPointArray::set(unsigned int index, double x, double y, double z, double w) {
    return Storage(m_data, m_length, m_capacity).set(MPoint(x, y, z, w), index);
}
MStatus MPointArray::append(const MPoint& element) {
    // Index m_length is one past the last element: with three points held, the new one gets index
    // 3.
    return Storage(m_data, m_length, m_capacity).insert(element, m_length);
}
MStatus MPointArray::append(double x, double y, double z, double w) { return append(MPoint(x, y, z, w)); }
MStatus MPointArray::insert(const MPoint& element, unsigned int index) {
    return Storage(m_data, m_length, m_capacity).insert(element, index);
}
MStatus MPointArray::remove(unsigned int index) { return Storage(m_data, m_length, m_capacity).remove(index); }
MStatus MPointArray::copy(const MPointArray& source) {
    return Storage(m_data, m_length, m_capacity).copy(source.m_data, source.m_length);
}
