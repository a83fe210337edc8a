// Function set for the properties every attribute has: names, flags, parent.
#ifndef LIDHOST_MAYA_MFNATTRIBUTE_H
#define LIDHOST_MAYA_MFNATTRIBUTE_H

#include <maya/MApiNamespace.h>

#include <maya/MFnBase.h>
#include <maya/MString.h>

// Reads and changes the flags that apply to an attribute of whatever kind, and looks up its names
// and parent. The sets for numeric, compound, matrix and enum attributes derive from it, so code
// that has just created an attribute through one of them can set its flags on the same object.
// Binding goes through MFnBase, which holds the one object the calls act on.
OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MFnAttribute : public MFnBase {
public:
    MFnAttribute();
    MFnAttribute(MObject& object, MStatus* ReturnStatus = NULL);
    // Lets a set be built on a const object, which the setObject inherited from MFnBase, taking a
    // non-const reference, does not accept.
    MFnAttribute(const MObject& object, MStatus* ReturnStatus = NULL);
    virtual ~MFnAttribute();
    virtual MFn::Type type() const;

    MStatus setReadable(bool state);
    MStatus setWritable(bool state);
    MStatus setConnectable(bool state);
    MStatus setStorable(bool state);
    MStatus setCached(bool state);
    MStatus setArray(bool state);
    MStatus setIndexMatters(bool state);
    MStatus setKeyable(bool state);
    MStatus setChannelBox(bool state);
    MStatus setHidden(bool state);
    MStatus setUsesArrayDataBuilder(bool state);
    MStatus setUsedAsColor(bool state);
    MStatus setInternal(bool state);

    // A false result alone cannot be told from a failed query; pass ReturnStatus where the
    // difference matters.
    bool isReadable(MStatus* ReturnStatus = NULL) const;
    bool isWritable(MStatus* ReturnStatus = NULL) const;
    bool isConnectable(MStatus* ReturnStatus = NULL) const;
    bool isStorable(MStatus* ReturnStatus = NULL) const;
    bool isCached(MStatus* ReturnStatus = NULL) const;
    bool isArray(MStatus* ReturnStatus = NULL) const;
    bool indexMatters(MStatus* ReturnStatus = NULL) const;
    bool isKeyable(MStatus* ReturnStatus = NULL) const;
    bool isChannelBoxFlagSet(MStatus* ReturnStatus = NULL) const;
    bool isHidden(MStatus* ReturnStatus = NULL) const;
    bool usesArrayDataBuilder(MStatus* ReturnStatus = NULL) const;
    bool isUsedAsColor(MStatus* ReturnStatus = NULL) const;
    bool internal(MStatus* ReturnStatus = NULL) const;

    MString name(MStatus* ReturnStatus = NULL) const;
    MString shortName(MStatus* ReturnStatus = NULL) const;
    MObject parent(MStatus* ReturnStatus = NULL) const;

protected:
    // Derived sets override this to narrow the kinds they take. A virtual call made while a base
    // constructor runs reaches the base's version, so a derived set's check cannot take effect
    // from there.
    virtual bool accepts(const MObject& object) const;

private:
    MFnAttribute(const MFnAttribute&);
    MFnAttribute& operator=(const MFnAttribute&);
};

OPENMAYA_NAMESPACE_CLOSE

#endif
