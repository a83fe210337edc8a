// An array of plugs: the input geometry plugs a GPU override is evaluated for.
#ifndef LIDHOST_MAYA_MPLUGARRAY_H
#define LIDHOST_MAYA_MPLUGARRAY_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

#include <vector>

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MPlugArray {
public:
    MPlugArray() : m_items() {}
    unsigned int length() const { return static_cast<unsigned int>(m_items.size()); }
    MStatus append(const MPlug& element) {
        m_items.push_back(element);
        return MStatus::kSuccess;
    }
    MStatus clear() {
        m_items.clear();
        return MStatus::kSuccess;
    }
    const MPlug& operator[](unsigned int index) const { return m_items[index]; }
    MPlug& operator[](unsigned int index) { return m_items[index]; }

private:
    std::vector<MPlug> m_items;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
