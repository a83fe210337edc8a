#include <maya/MPointArray.h>

#include <algorithm>

MPointArray::MPointArray() : m_data(NULL), m_length(0), m_capacity(0) {}

MPointArray::MPointArray(const MPointArray& other) : m_data(NULL), m_length(0), m_capacity(0) { copy(other); }

MPointArray::MPointArray(unsigned int initialSize, const MPoint& initialValue)
    : m_data(NULL), m_length(0), m_capacity(0) {
    reserve(initialSize);
    std::fill(m_data, m_data + initialSize, initialValue);
    m_length = initialSize;
}

MPointArray::MPointArray(const MPoint src[], unsigned int count) : m_data(NULL), m_length(0), m_capacity(0) {
    reserve(count);
    std::copy(src, src + count, m_data);
    m_length = count;
}

MPointArray::MPointArray(const double src[][4], unsigned int count) : m_data(NULL), m_length(0), m_capacity(0) {
    reserve(count);
    for (unsigned int i = 0; i < count; ++i) m_data[i] = MPoint(src[i]);
    m_length = count;
}

MPointArray::~MPointArray() { delete[] m_data; }

MPointArray& MPointArray::operator=(const MPointArray& other) {
    copy(other);
    return *this;
}

// Storage only ever grows, so buffers refilled every pass stop allocating after the first.
void MPointArray::reserve(unsigned int capacity) {
    if (capacity <= m_capacity) return;
    const unsigned int grown = std::max(capacity, 2 * m_capacity);
    MPoint* data = new MPoint[grown];
    std::copy(m_data, m_data + m_length, data);
    delete[] m_data;
    m_data = data;
    m_capacity = grown;
}

MStatus MPointArray::setLength(unsigned int length) {
    reserve(length);
    m_length = length;
    return MStatus::kSuccess;
}

MStatus MPointArray::clear() {
    m_length = 0;
    return MStatus::kSuccess;
}

MStatus MPointArray::set(const MPoint& element, unsigned int index) {
    if (index >= m_length) return MStatus::kFailure;
    m_data[index] = element;
    return MStatus::kSuccess;
}

MStatus MPointArray::set(unsigned int index, double x, double y, double z, double w) {
    return set(MPoint(x, y, z, w), index);
}

MStatus MPointArray::append(const MPoint& element) { return insert(element, m_length); }

MStatus MPointArray::append(double x, double y, double z, double w) { return append(MPoint(x, y, z, w)); }

MStatus MPointArray::insert(const MPoint& element, unsigned int index) {
    if (index > m_length) return MStatus::kFailure;
    const MPoint value = element; // may live in this array, which reserve can move
    reserve(m_length + 1);
    std::copy_backward(m_data + index, m_data + m_length, m_data + m_length + 1);
    m_data[index] = value;
    ++m_length;
    return MStatus::kSuccess;
}

MStatus MPointArray::remove(unsigned int index) {
    if (index >= m_length) return MStatus::kFailure;
    std::copy(m_data + index + 1, m_data + m_length, m_data + index);
    --m_length;
    return MStatus::kSuccess;
}

MStatus MPointArray::copy(const MPointArray& source) {
    if (&source == this) return MStatus::kSuccess;
    reserve(source.m_length);
    std::copy(source.m_data, source.m_data + source.m_length, m_data);
    m_length = source.m_length;
    return MStatus::kSuccess;
}
