#include <maya/MVectorArray.h>

#include <algorithm>

MVectorArray::MVectorArray() : m_data(NULL), m_length(0), m_capacity(0) {}

MVectorArray::MVectorArray(const MVectorArray& other) : m_data(NULL), m_length(0), m_capacity(0) { copy(other); }

MVectorArray::MVectorArray(unsigned int initialSize, const MVector& initialValue)
    : m_data(NULL), m_length(0), m_capacity(0) {
    reserve(initialSize);
    std::fill(m_data, m_data + initialSize, initialValue);
    m_length = initialSize;
}

MVectorArray::MVectorArray(const MVector src[], unsigned int count) : m_data(NULL), m_length(0), m_capacity(0) {
    reserve(count);
    std::copy(src, src + count, m_data);
    m_length = count;
}

MVectorArray::MVectorArray(const double src[][3], unsigned int count) : m_data(NULL), m_length(0), m_capacity(0) {
    reserve(count);
    for (unsigned int i = 0; i < count; ++i) m_data[i] = MVector(src[i]);
    m_length = count;
}

MVectorArray::~MVectorArray() { delete[] m_data; }

MVectorArray& MVectorArray::operator=(const MVectorArray& other) {
    copy(other);
    return *this;
}

// Storage only ever grows, so buffers refilled every pass stop allocating after the first.
void MVectorArray::reserve(unsigned int capacity) {
    if (capacity <= m_capacity) return;
    const unsigned int grown = std::max(capacity, 2 * m_capacity);
    MVector* data = new MVector[grown];
    std::copy(m_data, m_data + m_length, data);
    delete[] m_data;
    m_data = data;
    m_capacity = grown;
}

MStatus MVectorArray::setLength(unsigned int length) {
    reserve(length);
    m_length = length;
    return MStatus::kSuccess;
}

MStatus MVectorArray::clear() {
    m_length = 0;
    return MStatus::kSuccess;
}

MStatus MVectorArray::set(const MVector& element, unsigned int index) {
    if (index >= m_length) return MStatus::kFailure;
    m_data[index] = element;
    return MStatus::kSuccess;
}

MStatus MVectorArray::append(const MVector& element) { return insert(element, m_length); }

MStatus MVectorArray::insert(const MVector& element, unsigned int index) {
    if (index > m_length) return MStatus::kFailure;
    const MVector value = element; // may live in this array, which reserve can move
    reserve(m_length + 1);
    std::copy_backward(m_data + index, m_data + m_length, m_data + m_length + 1);
    m_data[index] = value;
    ++m_length;
    return MStatus::kSuccess;
}

MStatus MVectorArray::remove(unsigned int index) {
    if (index >= m_length) return MStatus::kFailure;
    std::copy(m_data + index + 1, m_data + m_length, m_data + index);
    --m_length;
    return MStatus::kSuccess;
}

MStatus MVectorArray::copy(const MVectorArray& source) {
    if (&source == this) return MStatus::kSuccess;
    reserve(source.m_length);
    std::copy(source.m_data, source.m_data + source.m_length, m_data);
    m_length = source.m_length;
    return MStatus::kSuccess;
}
