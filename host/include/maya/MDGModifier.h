// Records changes to the dependency graph, carries them out on doIt and takes them back, last
// first, on undoIt: the way an undoable command changes plug values.
#ifndef LIDHOST_MAYA_MDGMODIFIER_H
#define LIDHOST_MAYA_MDGMODIFIER_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

namespace lidhost {
struct ModifierData;
}

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MDGModifier {
public:
    MDGModifier();
    virtual ~MDGModifier();

    // Queued, not yet done; the value before is kept when doIt sets it.
    MStatus newPlugValueDouble(const MPlug& plug, double doubleValue);
    MStatus newPlugValueFloat(const MPlug& plug, float floatValue);
    MStatus newPlugValueInt(const MPlug& plug, int intValue);
    MStatus newPlugValueShort(const MPlug& plug, short shortValue);
    MStatus newPlugValueBool(const MPlug& plug, bool boolValue);

    // Carries out what was queued since the last doIt (all again after an undoIt).
    MStatus doIt();
    MStatus undoIt();

private:
    MDGModifier(const MDGModifier&);
    MDGModifier& operator=(const MDGModifier&);
    lidhost::ModifierData* m_data;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
