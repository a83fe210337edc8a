// The storage behind the platform's array classes (MPointArray, MVectorArray, MFloatPointArray,
// MIntArray): each keeps a buffer, a length and a capacity in its own private members, as
// its header declares them, and hands them to this one implementation.
#pragma once

#include <maya/MStatus.h>

#include <algorithm>

namespace lidhost {

template <class T> class ArrayStorage {
public:
    ArrayStorage(T*& data, unsigned int& length, unsigned int& capacity)
        : m_data(data), m_length(length), m_capacity(capacity) {}

    // The buffer only ever grows, so arrays refilled every pass stop allocating after the first.
    void reserve(unsigned int capacity) {
        if (capacity <= m_capacity) return;
        const unsigned int grown = std::max(capacity, 2 * m_capacity);
        T* data = new T[grown];
        std::copy(m_data, m_data + m_length, data);
        delete[] m_data;
        m_data = data;
        m_capacity = grown;
    }

    void release() {
        delete[] m_data;
        m_data = 0;
        m_length = m_capacity = 0;
    }

    // `count` elements, each made from the source element by T's constructor.
    template <class Source> void assign(const Source* source, unsigned int count) {
        reserve(count);
        for (unsigned int i = 0; i < count; ++i) m_data[i] = T(source[i]);
        m_length = count;
    }

    void fill(unsigned int count, const T& value) {
        reserve(count);
        std::fill(m_data, m_data + count, value);
        m_length = count;
    }

    // Grown elements hold whatever the storage held.
    MStatus setLength(unsigned int length) {
        reserve(length);
        m_length = length;
        return MStatus::kSuccess;
    }

    MStatus set(const T& element, unsigned int index) {
        if (index >= m_length) return MStatus::kFailure;
        m_data[index] = element;
        return MStatus::kSuccess;
    }

    MStatus insert(const T& element, unsigned int index) {
        if (index > m_length) return MStatus::kFailure;
        const T value = element; // may live in this array, which reserve can move
        reserve(m_length + 1);
        std::copy_backward(m_data + index, m_data + m_length, m_data + m_length + 1);
        m_data[index] = value;
        ++m_length;
        return MStatus::kSuccess;
    }

    MStatus remove(unsigned int index) {
        if (index >= m_length) return MStatus::kFailure;
        std::copy(m_data + index + 1, m_data + m_length, m_data + index);
        --m_length;
        return MStatus::kSuccess;
    }

    MStatus copy(const T* source, unsigned int count) {
        if (source == m_data) return MStatus::kSuccess;
        assign(source, count);
        return MStatus::kSuccess;
    }

private:
    T*& m_data;
    unsigned int& m_length;
    unsigned int& m_capacity;
};

} // namespace lidhost
