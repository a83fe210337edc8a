// Application-wide services; here, the script output and the active selection.
#ifndef LIDHOST_MAYA_MGLOBAL_H
#define LIDHOST_MAYA_MGLOBAL_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MSelectionList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

// Groups static services, so callers need no instance: the display calls return nothing, while the
// selection query fills the caller's list and reports through its status.
OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MGlobal {
public:
    static void displayInfo(const MString& theMessage);
    static void displayWarning(const MString& theWarning);
    static void displayError(const MString& theError);
    static MStatus getActiveSelectionList(MSelectionList& dest, bool orderedSelectionIfAvailable = false);

private:
    // Private, so outside code cannot create one.
    MGlobal();
};

OPENMAYA_NAMESPACE_CLOSE

#endif
