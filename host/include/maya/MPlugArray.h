// An ordered list of plugs, as the platform hands them to a node (the plugs a dirtied plug
// affects) and takes them back.
#ifndef LIDHOST_MAYA_MPLUGARRAY_H
#define LIDHOST_MAYA_MPLUGARRAY_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

namespace lidhost {
struct PlugList;
}

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MPlugArray {
public:
    MPlugArray();
    MPlugArray(const MPlugArray& other);
    MPlugArray(unsigned int initialSize, const MPlug& initialValue);
    ~MPlugArray();
    MPlugArray& operator=(const MPlugArray& other);

    // Unchecked, as the platform's.
    const MPlug& operator[](unsigned int index) const;
    MPlug& operator[](unsigned int index);
    // kFailure for an index beyond the end; never grows.
    MStatus set(const MPlug& element, unsigned int index);
    MStatus setLength(unsigned int length);
    unsigned int length() const;
    MStatus remove(unsigned int index);
    MStatus insert(const MPlug& element, unsigned int index);
    MStatus append(const MPlug& element);
    MStatus copy(const MPlugArray& source);
    MStatus clear();

private:
    lidhost::PlugList* m_list;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
