// The arguments a command was invoked with, in order.
#ifndef LIDHOST_MAYA_MARGLIST_H
#define LIDHOST_MAYA_MARGLIST_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

namespace lidhost {
struct ArgListData;
struct ObjectAccess;
} // namespace lidhost

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MArgList {
public:
    MArgList();
    MArgList(const MArgList& other);
    ~MArgList();
    MArgList& operator=(const MArgList& other);

    unsigned int length(MStatus* ReturnStatus = NULL) const;
    // kInvalidParameter for an index past the end or text that is not of the kind asked.
    bool asBool(unsigned int index, MStatus* ReturnStatus = NULL) const;
    int asInt(unsigned int index, MStatus* ReturnStatus = NULL) const;
    double asDouble(unsigned int index, MStatus* ReturnStatus = NULL) const;
    MString asString(unsigned int index, MStatus* ReturnStatus = NULL) const;
    // The index of the flag, given with its dash ("-i", "-index"), or kInvalidArgIndex.
    unsigned int flagIndex(const char* shortFlag, const char* longFlag = NULL) const;

    MArgList& addArg(bool arg);
    MArgList& addArg(int arg);
    MArgList& addArg(double arg);
    MArgList& addArg(const MString& arg);

    static const unsigned int kInvalidArgIndex;

private:
    friend struct lidhost::ObjectAccess;
    lidhost::ArgListData* m_data;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
