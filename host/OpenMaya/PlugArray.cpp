/*
 * Keeps a growable list of plugs behind one pointer, which stays null until something needs the
 * list. Calls that may add entries go through plugsOf, which makes the list; the others treat null
 * as length 0. Each array owns its list, so copies are independent, and the list, once made, lives
 * until the destructor.
 */
#include "Model.h"

#include <maya/MPlugArray.h>

#include <vector>

namespace lidhost {
struct PlugList {
    std::vector<MPlug> plugs;
};
} // namespace lidhost

namespace {
// The list is made on first use: the host hands every dirty notice an array, mostly left empty.
std::vector<MPlug>& plugsOf(lidhost::PlugList*& list) {
    if (!list) list = new lidhost::PlugList();
    return list->plugs;
}
} // namespace

MPlugArray::MPlugArray() : m_list(nullptr) {}
MPlugArray::MPlugArray(const MPlugArray& other)
    : m_list(other.m_list ? new lidhost::PlugList(*other.m_list) : nullptr) {}
MPlugArray::MPlugArray(unsigned int initialSize, const MPlug& initialValue) : m_list(nullptr) {
    plugsOf(m_list).assign(initialSize, initialValue);
}
MPlugArray::~MPlugArray() { delete m_list; }

MPlugArray& MPlugArray::operator=(const MPlugArray& other) {
    if (this != &other) {
        if (other.m_list) {
            plugsOf(m_list) = other.m_list->plugs;
        } else if (m_list) {
            // An empty source without a list only empties this one; the allocated list is kept for
            // reuse.
            m_list->plugs.clear();
        }
    }
    return *this;
}

// The index must be below length(): it is not checked, and before first use there is no list to
// read.
const MPlug& MPlugArray::operator[](unsigned int index) const { return m_list->plugs[index]; }
MPlug& MPlugArray::operator[](unsigned int index) { return m_list->plugs[index]; }

MStatus MPlugArray::set(const MPlug& element, unsigned int index) {
    if (index >= length()) return MStatus::kFailure;
    m_list->plugs[index] = element;
    return MStatus::kSuccess;
}

MStatus MPlugArray::setLength(unsigned int length) {
    // Growing adds default-made plugs, which are null; shrinking drops entries from the end.
    plugsOf(m_list).resize(length);
    return MStatus::kSuccess;
}

unsigned int MPlugArray::length() const { return m_list ? static_cast<unsigned int>(m_list->plugs.size()) : 0u; }

MStatus MPlugArray::remove(unsigned int index) {
    if (index >= length()) return MStatus::kFailure;
    m_list->plugs.erase(m_list->plugs.begin() + static_cast<long>(index));
    return MStatus::kSuccess;
}

MStatus MPlugArray::insert(const MPlug& element, unsigned int index) {
    // An index equal to the length is allowed and appends, so inserting at 0 works on an empty
    // array.
    if (index > length()) return MStatus::kFailure;
    std::vector<MPlug>& plugs = plugsOf(m_list);
    plugs.insert(plugs.begin() + static_cast<long>(index), element);
    return MStatus::kSuccess;
}

MStatus MPlugArray::append(const MPlug& element) {
    plugsOf(m_list).push_back(element);
    return MStatus::kSuccess;
}

MStatus MPlugArray::copy(const MPlugArray& source) {
    *this = source;
    return MStatus::kSuccess;
}

MStatus MPlugArray::clear() {
    if (m_list) m_list->plugs.clear();
    return MStatus::kSuccess;
}
