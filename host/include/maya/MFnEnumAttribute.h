// Function set for enum attributes: named fields over short values.
#ifndef LIDHOST_MAYA_MFNENUMATTRIBUTE_H
#define LIDHOST_MAYA_MFNENUMATTRIBUTE_H

#include <maya/MApiNamespace.h>

#include <maya/MFnAttribute.h>

// Creates an enum attribute and maps between field names and their short values in both
// directions. The default can be given to create before fields exist, since create takes it as a
// number and addField is called afterwards.
OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MFnEnumAttribute : public MFnAttribute {
public:
    MFnEnumAttribute();
    MFnEnumAttribute(MObject& object, MStatus* ReturnStatus = NULL);
    MFnEnumAttribute(const MObject& object, MStatus* ReturnStatus = NULL);
    virtual ~MFnEnumAttribute();
    virtual MFn::Type type() const;

    MObject create(const MString& fullName, const MString& briefName, short defaultValue = 0,
                   MStatus* ReturnStatus = NULL);
    // The caller chooses the value, so fields need not be numbered consecutively.
    MStatus addField(const MString& fieldString, short index);
    MString fieldName(short index, MStatus* ReturnStatus = NULL) const;
    short fieldIndex(const MString& fieldString, MStatus* ReturnStatus = NULL) const;
    MStatus getMin(short& minValue) const;
    MStatus getMax(short& maxValue) const;
    // A literal 0 picks this overload, because a standard conversion to short ranks above building
    // an MString.
    MStatus setDefault(short index);
    MStatus setDefault(const MString& fieldString);
    MStatus getDefault(short& index) const;

protected:
    virtual bool accepts(const MObject& object) const;

private:
    MFnEnumAttribute(const MFnEnumAttribute&);
    MFnEnumAttribute& operator=(const MFnEnumAttribute&);
};

OPENMAYA_NAMESPACE_CLOSE

#endif
