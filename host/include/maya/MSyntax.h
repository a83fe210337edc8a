// What a command accepts: its flags with their argument types, and the objects it acts on.
#ifndef LIDHOST_MAYA_MSYNTAX_H
#define LIDHOST_MAYA_MSYNTAX_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MStatus.h>

namespace lidhost {
struct SyntaxData;
struct ObjectAccess;
} // namespace lidhost

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MSyntax {
public:
    enum MArgType {
        kInvalidArgType,
        kNoArg,
        kBoolean,
        kLong,
        kDouble,
        kString,
        kUnsigned,
        kDistance,
        kAngle,
        kTime,
        kSelectionItem,
        kLastArgType
    };
    enum MObjectFormat { kInvalidObjectFormat, kNone, kStringObjects, kSelectionList, kLastObjectFormat };

    MSyntax();
    MSyntax(const MSyntax& other);
    ~MSyntax();
    MSyntax& operator=(const MSyntax& other);

    // Flags are named with their dash: "-i", "-index". kFailure for a name already taken.
    MStatus addFlag(const char* shortName, const char* longName, MArgType argType1 = kNoArg, MArgType argType2 = kNoArg,
                    MArgType argType3 = kNoArg, MArgType argType4 = kNoArg, MArgType argType5 = kNoArg,
                    MArgType argType6 = kNoArg);
    MStatus makeFlagMultiUse(const char* flag);
    MStatus setObjectType(MObjectFormat objectFormat, unsigned int minimumObjects = 0);
    MStatus setObjectType(MObjectFormat objectFormat, unsigned int minimumObjects, unsigned int maximumObjects);
    // The platform's setters of the command's modes return nothing.
    void useSelectionAsDefault(bool useSelectionList);
    void enableQuery(bool supportsQuery = true);
    void enableEdit(bool supportsEdit = true);

private:
    friend struct lidhost::ObjectAccess;
    lidhost::SyntaxData* m_data;
};

OPENMAYA_NAMESPACE_CLOSE

typedef MSyntax (*MCreateSyntaxFunction)();

#endif
