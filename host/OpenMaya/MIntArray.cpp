#include <maya/MIntArray.h>

#include <algorithm>

MIntArray::MIntArray() : m_data(NULL), m_length(0), m_capacity(0) {}

MIntArray::MIntArray(const MIntArray& other) : m_data(NULL), m_length(0), m_capacity(0) { copy(other); }

MIntArray::MIntArray(unsigned int initialSize, int initialValue) : m_data(NULL), m_length(0), m_capacity(0) {
    reserve(initialSize);
    std::fill(m_data, m_data + initialSize, initialValue);
    m_length = initialSize;
}

MIntArray::MIntArray(const int src[], unsigned int count) : m_data(NULL), m_length(0), m_capacity(0) {
    reserve(count);
    std::copy(src, src + count, m_data);
    m_length = count;
}

MIntArray::~MIntArray() { delete[] m_data; }

MIntArray& MIntArray::operator=(const MIntArray& other) {
    copy(other);
    return *this;
}

// Storage only ever grows, so buffers refilled every pass stop allocating after the first.
void MIntArray::reserve(unsigned int capacity) {
    if (capacity <= m_capacity) return;
    const unsigned int grown = std::max(capacity, 2 * m_capacity);
    int* data = new int[grown];
    std::copy(m_data, m_data + m_length, data);
    delete[] m_data;
    m_data = data;
    m_capacity = grown;
}

MStatus MIntArray::setLength(unsigned int length) {
    reserve(length);
    m_length = length;
    return MStatus::kSuccess;
}

MStatus MIntArray::clear() {
    m_length = 0;
    return MStatus::kSuccess;
}

MStatus MIntArray::set(int element, unsigned int index) {
    if (index >= m_length) return MStatus::kFailure;
    m_data[index] = element;
    return MStatus::kSuccess;
}

MStatus MIntArray::append(int element) { return insert(element, m_length); }

MStatus MIntArray::insert(int element, unsigned int index) {
    if (index > m_length) return MStatus::kFailure;
    reserve(m_length + 1);
    std::copy_backward(m_data + index, m_data + m_length, m_data + m_length + 1);
    m_data[index] = element;
    ++m_length;
    return MStatus::kSuccess;
}

MStatus MIntArray::remove(unsigned int index) {
    if (index >= m_length) return MStatus::kFailure;
    std::copy(m_data + index + 1, m_data + m_length, m_data + index);
    --m_length;
    return MStatus::kSuccess;
}

MStatus MIntArray::copy(const MIntArray& source) {
    if (&source == this) return MStatus::kSuccess;
    reserve(source.m_length);
    std::copy(source.m_data, source.m_data + source.m_length, m_data);
    m_length = source.m_length;
    return MStatus::kSuccess;
}
