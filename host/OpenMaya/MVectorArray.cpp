// One storage implementation serves all the array classes (ArrayStorage.h).
#include <maya/MVectorArray.h>

#include "ArrayStorage.h"

namespace {
// Storage is given the pointer, length and capacity when built, so the array object itself needs
// to keep no Storage between calls.
typedef lidhost::ArrayStorage<MVector> Storage;
} // namespace

MVectorArray::MVectorArray() : m_data(NULL), m_length(0), m_capacity(0) {}

// Starts from NULL and zeros, since copy() would otherwise work on members that were never set.
MVectorArray::MVectorArray(const MVectorArray& other) : m_data(NULL), m_length(0), m_capacity(0) { copy(other); }

MVectorArray::MVectorArray(unsigned int initialSize, const MVector& initialValue)
    : m_data(NULL), m_length(0), m_capacity(0) {
    Storage(m_data, m_length, m_capacity).fill(initialSize, initialValue);
}

MVectorArray::MVectorArray(const MVector src[], unsigned int count) : m_data(NULL), m_length(0), m_capacity(0) {
    Storage(m_data, m_length, m_capacity).assign(src, count);
}

// Each row of three doubles stands for one vector, and count is the number of rows: 2 means six
// doubles.
MVectorArray::MVectorArray(const double src[][3], unsigned int count) : m_data(NULL), m_length(0), m_capacity(0) {
    Storage(m_data, m_length, m_capacity).assign(src, count);
}

MVectorArray::~MVectorArray() { Storage(m_data, m_length, m_capacity).release(); }

// Assignment has no way to report a failure; copy() does the same work and returns the status.
MVectorArray& MVectorArray::operator=(const MVectorArray& other) {
    copy(other);
    return *this;
}

void MVectorArray::reserve(unsigned int capacity) { Storage(m_data, m_length, m_capacity).reserve(capacity); }
MStatus MVectorArray::setLength(unsigned int length) { return Storage(m_data, m_length, m_capacity).setLength(length); }
// Emptying goes through the length, while release() is called by the destructor.
MStatus MVectorArray::clear() { return Storage(m_data, m_length, m_capacity).setLength(0); }
MStatus MVectorArray::set(const MVector& element, unsigned int index) {
    return Storage(m_data, m_length, m_capacity).set(element, index);
}
MStatus MVectorArray::append(const MVector& element) {
    // An append is an insert at the end: with two vectors held, m_length is 2 and so is the new
    // index.
    return Storage(m_data, m_length, m_capacity).insert(element, m_length);
}
MStatus MVectorArray::insert(const MVector& element, unsigned int index) {
    return Storage(m_data, m_length, m_capacity).insert(element, index);
}
MStatus MVectorArray::remove(unsigned int index) { return Storage(m_data, m_length, m_capacity).remove(index); }
// Reads the source's members directly and leaves the source unchanged.
MStatus MVectorArray::copy(const MVectorArray& source) {
    return Storage(m_data, m_length, m_capacity).copy(source.m_data, source.m_length);
}
