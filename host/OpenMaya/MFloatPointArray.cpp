#include <maya/MFloatPointArray.h>

#include <algorithm>

MFloatPointArray::MFloatPointArray() : m_data(NULL), m_length(0), m_capacity(0) {}

MFloatPointArray::MFloatPointArray(const MFloatPointArray& other) : m_data(NULL), m_length(0), m_capacity(0) {
    copy(other);
}

MFloatPointArray::MFloatPointArray(unsigned int initialSize, const MFloatPoint& initialValue)
    : m_data(NULL), m_length(0), m_capacity(0) {
    reserve(initialSize);
    std::fill(m_data, m_data + initialSize, initialValue);
    m_length = initialSize;
}

MFloatPointArray::MFloatPointArray(const MFloatPoint src[], unsigned int count)
    : m_data(NULL), m_length(0), m_capacity(0) {
    reserve(count);
    std::copy(src, src + count, m_data);
    m_length = count;
}

MFloatPointArray::MFloatPointArray(const float src[][4], unsigned int count)
    : m_data(NULL), m_length(0), m_capacity(0) {
    reserve(count);
    for (unsigned int i = 0; i < count; ++i) m_data[i] = MFloatPoint(src[i]);
    m_length = count;
}

MFloatPointArray::~MFloatPointArray() { delete[] m_data; }

MFloatPointArray& MFloatPointArray::operator=(const MFloatPointArray& other) {
    copy(other);
    return *this;
}

// Storage only ever grows, so buffers refilled every pass stop allocating after the first.
void MFloatPointArray::reserve(unsigned int capacity) {
    if (capacity <= m_capacity) return;
    const unsigned int grown = std::max(capacity, 2 * m_capacity);
    MFloatPoint* data = new MFloatPoint[grown];
    std::copy(m_data, m_data + m_length, data);
    delete[] m_data;
    m_data = data;
    m_capacity = grown;
}

MStatus MFloatPointArray::setLength(unsigned int length) {
    reserve(length);
    m_length = length;
    return MStatus::kSuccess;
}

MStatus MFloatPointArray::clear() {
    m_length = 0;
    return MStatus::kSuccess;
}

MStatus MFloatPointArray::set(const MFloatPoint& element, unsigned int index) {
    if (index >= m_length) return MStatus::kFailure;
    m_data[index] = element;
    return MStatus::kSuccess;
}

MStatus MFloatPointArray::set(unsigned int index, float x, float y, float z, float w) {
    return set(MFloatPoint(x, y, z, w), index);
}

MStatus MFloatPointArray::append(const MFloatPoint& element) { return insert(element, m_length); }

MStatus MFloatPointArray::append(float x, float y, float z, float w) { return append(MFloatPoint(x, y, z, w)); }

MStatus MFloatPointArray::insert(const MFloatPoint& element, unsigned int index) {
    if (index > m_length) return MStatus::kFailure;
    const MFloatPoint value = element; // may live in this array, which reserve can move
    reserve(m_length + 1);
    std::copy_backward(m_data + index, m_data + m_length, m_data + m_length + 1);
    m_data[index] = value;
    ++m_length;
    return MStatus::kSuccess;
}

MStatus MFloatPointArray::remove(unsigned int index) {
    if (index >= m_length) return MStatus::kFailure;
    std::copy(m_data + index + 1, m_data + m_length, m_data + index);
    --m_length;
    return MStatus::kSuccess;
}

MStatus MFloatPointArray::copy(const MFloatPointArray& source) {
    if (&source == this) return MStatus::kSuccess;
    reserve(source.m_length);
    std::copy(source.m_data, source.m_data + source.m_length, m_data);
    m_length = source.m_length;
    return MStatus::kSuccess;
}
