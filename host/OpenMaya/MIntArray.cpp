// One storage implementation serves all the array classes (ArrayStorage.h).
#include <maya/MIntArray.h>

#include "ArrayStorage.h"

namespace {
// A Storage lives for one call and works on the three members of the array, which hold the lasting
// state.
typedef lidhost::ArrayStorage<int> Storage;
} // namespace

MIntArray::MIntArray() : m_data(NULL), m_length(0), m_capacity(0) {}

// Null and zeros come first because copy() works on the members as an existing array.
MIntArray::MIntArray(const MIntArray& other) : m_data(NULL), m_length(0), m_capacity(0) { copy(other); }

MIntArray::MIntArray(unsigned int initialSize, int initialValue) : m_data(NULL), m_length(0), m_capacity(0) {
    Storage(m_data, m_length, m_capacity).fill(initialSize, initialValue);
}

MIntArray::MIntArray(const int src[], unsigned int count) : m_data(NULL), m_length(0), m_capacity(0) {
    Storage(m_data, m_length, m_capacity).assign(src, count);
}

MIntArray::~MIntArray() { Storage(m_data, m_length, m_capacity).release(); }

MIntArray& MIntArray::operator=(const MIntArray& other) {
    copy(other);
    return *this;
}

void MIntArray::reserve(unsigned int capacity) { Storage(m_data, m_length, m_capacity).reserve(capacity); }
MStatus MIntArray::setLength(unsigned int length) { return Storage(m_data, m_length, m_capacity).setLength(length); }
MStatus MIntArray::clear() { return Storage(m_data, m_length, m_capacity).setLength(0); }
// Value first, then index: set(7, 2) stores 7 at index 2. Both are integers, so swapped arguments
// still compile; insert has the same order.
MStatus MIntArray::set(int element, unsigned int index) {
    return Storage(m_data, m_length, m_capacity).set(element, index);
}
// The current length is the index just behind the last element, so insert covers appending too.
MStatus MIntArray::append(int element) { return Storage(m_data, m_length, m_capacity).insert(element, m_length); }
MStatus MIntArray::insert(int element, unsigned int index) {
    return Storage(m_data, m_length, m_capacity).insert(element, index);
}
MStatus MIntArray::remove(unsigned int index) { return Storage(m_data, m_length, m_capacity).remove(index); }
// Serves both the copy constructor and assignment, so the two cannot drift apart.
MStatus MIntArray::copy(const MIntArray& source) {
    return Storage(m_data, m_length, m_capacity).copy(source.m_data, source.m_length);
}
