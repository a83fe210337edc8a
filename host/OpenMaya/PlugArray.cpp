#include "Model.h"

#include <maya/MPlugArray.h>

#include <vector>

namespace lidhost {
struct PlugList {
    std::vector<MPlug> plugs;
};
} // namespace lidhost

MPlugArray::MPlugArray() : m_list(new lidhost::PlugList()) {}
MPlugArray::MPlugArray(const MPlugArray& other) : m_list(new lidhost::PlugList(*other.m_list)) {}
MPlugArray::MPlugArray(unsigned int initialSize, const MPlug& initialValue) : m_list(new lidhost::PlugList()) {
    m_list->plugs.assign(initialSize, initialValue);
}
MPlugArray::~MPlugArray() { delete m_list; }

MPlugArray& MPlugArray::operator=(const MPlugArray& other) {
    if (this != &other) m_list->plugs = other.m_list->plugs;
    return *this;
}

const MPlug& MPlugArray::operator[](unsigned int index) const { return m_list->plugs[index]; }
MPlug& MPlugArray::operator[](unsigned int index) { return m_list->plugs[index]; }

MStatus MPlugArray::set(const MPlug& element, unsigned int index) {
    if (index >= m_list->plugs.size()) return MStatus::kFailure;
    m_list->plugs[index] = element;
    return MStatus::kSuccess;
}

MStatus MPlugArray::setLength(unsigned int length) {
    m_list->plugs.resize(length);
    return MStatus::kSuccess;
}

unsigned int MPlugArray::length() const { return static_cast<unsigned int>(m_list->plugs.size()); }

MStatus MPlugArray::remove(unsigned int index) {
    if (index >= m_list->plugs.size()) return MStatus::kFailure;
    m_list->plugs.erase(m_list->plugs.begin() + static_cast<long>(index));
    return MStatus::kSuccess;
}

MStatus MPlugArray::insert(const MPlug& element, unsigned int index) {
    if (index > m_list->plugs.size()) return MStatus::kFailure;
    m_list->plugs.insert(m_list->plugs.begin() + static_cast<long>(index), element);
    return MStatus::kSuccess;
}

MStatus MPlugArray::append(const MPlug& element) {
    m_list->plugs.push_back(element);
    return MStatus::kSuccess;
}

MStatus MPlugArray::copy(const MPlugArray& source) {
    *this = source;
    return MStatus::kSuccess;
}

MStatus MPlugArray::clear() {
    m_list->plugs.clear();
    return MStatus::kSuccess;
}
