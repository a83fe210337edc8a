// An array of strings: the messages a GPU override's validation gives back.
#ifndef LIDHOST_MAYA_MSTRINGARRAY_H
#define LIDHOST_MAYA_MSTRINGARRAY_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <vector>

// Wraps a std::vector entirely inline, so code using this header compiles the vector's layout in.
// append and clear can only return kSuccess; running out of memory surfaces as the vector's
// exception instead.
OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MStringArray {
public:
    MStringArray() : m_items() {}
    unsigned int length() const { return static_cast<unsigned int>(m_items.size()); }
    MStatus append(const MString& element) {
        m_items.push_back(element);
        return MStatus::kSuccess;
    }
    MStatus clear() {
        m_items.clear();
        return MStatus::kSuccess;
    }
    // Unchecked: index must be below length(). An append may reallocate and invalidate references
    // obtained here.
    const MString& operator[](unsigned int index) const { return m_items[index]; }
    MString& operator[](unsigned int index) { return m_items[index]; }

private:
    std::vector<MString> m_items;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
