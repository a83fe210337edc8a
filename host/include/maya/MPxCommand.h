// Base of a command a plug-in registers. The host makes one instance per invocation and calls
// doIt; an undoable instance then stays on the host's undo queue, which calls undoIt and
// redoIt and deletes it when it drops off.
#ifndef LIDHOST_MAYA_MPXCOMMAND_H
#define LIDHOST_MAYA_MPXCOMMAND_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MArgList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MSyntax.h>

namespace lidhost {
class Object;
struct ObjectAccess;
} // namespace lidhost

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MPxCommand {
public:
    MPxCommand();
    virtual ~MPxCommand();

    virtual MStatus doIt(const MArgList& args) = 0;
    virtual MStatus undoIt();
    virtual MStatus redoIt();
    virtual bool isUndoable() const;
    virtual bool hasSyntax() const;

    // The syntax the command was registered with.
    MSyntax syntax() const;

    static void displayInfo(const MString& theInfo);
    static void displayWarning(const MString& theWarning);
    static void displayError(const MString& theError);

    static void clearResult();
    static void setResult(bool result);
    static void setResult(int result);
    static void setResult(double result);
    static void setResult(const MString& result);
    static void appendToResult(int result);
    static void appendToResult(double result);
    static void appendToResult(const MString& result);

private:
    friend struct lidhost::ObjectAccess;
    MPxCommand(const MPxCommand&);
    MPxCommand& operator=(const MPxCommand&);
    lidhost::Object* m_type;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
