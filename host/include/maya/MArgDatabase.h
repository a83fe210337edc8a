// A command's arguments parsed against its syntax: flags with their values, and the objects.
#ifndef LIDHOST_MAYA_MARGDATABASE_H
#define LIDHOST_MAYA_MARGDATABASE_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MArgList.h>
#include <maya/MSelectionList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>

namespace lidhost {
struct ArgDatabaseData;
}

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MArgDatabase {
public:
    MArgDatabase();
    // Arguments that do not fit the syntax give kInvalidParameter, and an error is shown
    // that names the argument.
    MArgDatabase(const MSyntax& syntax, const MArgList& argList, MStatus* ReturnStatus = NULL);
    MArgDatabase(const MArgDatabase& other);
    ~MArgDatabase();
    MArgDatabase& operator=(const MArgDatabase& other);

    bool isFlagSet(const char* flag, MStatus* ReturnStatus = NULL) const;
    unsigned int numberOfFlagUses(const char* flag) const;
    // The index-th value of the flag's first use.
    MStatus getFlagArgument(const char* flag, unsigned int index, bool& result) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, int& result) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, double& result) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, unsigned int& result) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, MString& result) const;
    // The values of one use of a multi-use flag.
    MStatus getFlagArgumentList(const char* flag, unsigned int useIndex, MArgList& args) const;
    MStatus getObjects(MSelectionList& list) const;

private:
    lidhost::ArgDatabaseData* m_data;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
