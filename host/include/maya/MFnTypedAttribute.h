// Function set for attributes holding typed data such as meshes.
#ifndef LIDHOST_MAYA_MFNTYPEDATTRIBUTE_H
#define LIDHOST_MAYA_MFNTYPEDATTRIBUTE_H

#include <maya/MApiNamespace.h>

#include <maya/MFnAttribute.h>
#include <maya/MFnData.h>
#include <maya/MTypeId.h>

// Creates typed attributes, or binds to an existing one, and reads or replaces its default data.
// The kind of data is given either as an MFnData::Type or as an MTypeId, and outcomes come back
// through an MStatus.
OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MFnTypedAttribute : public MFnAttribute {
public:
    MFnTypedAttribute();
    MFnTypedAttribute(MObject& object, MStatus* ReturnStatus = NULL);
    MFnTypedAttribute(const MObject& object, MStatus* ReturnStatus = NULL);
    virtual ~MFnTypedAttribute();
    virtual MFn::Type type() const;

    // A three-argument call resolves here, with a null object as default data. An MStatus pointer
    // in fourth place selects the deprecated overload instead, since a pointer does not convert to
    // MObject.
    MObject create(const MString& fullName, const MString& briefName, MFnData::Type type,
                   MObject defaultData = MObject::kNullObj, MStatus* ReturnStatus = NULL);
    MObject create(const MString& fullName, const MString& briefName, const MTypeId& id,
                   MObject defaultData = MObject::kNullObj, MStatus* ReturnStatus = NULL);
    // Obsolete form kept by the platform: no default data.
    OPENMAYA_DEPRECATED(2019,
                        "give the default data: create(fullName, briefName, type, MObject::kNullObj, ReturnStatus)")
    MObject create(const MString& fullName, const MString& briefName, MFnData::Type type, MStatus* ReturnStatus);

    MFnData::Type attrType(MStatus* ReturnStatus = NULL) const;
    MStatus getDefault(MObject& defaultData);
    MStatus setDefault(const MObject& defaultData);

protected:
    virtual bool accepts(const MObject& object) const;

private:
    // Private, so code outside the class cannot copy a function set.
    MFnTypedAttribute(const MFnTypedAttribute&);
    MFnTypedAttribute& operator=(const MFnTypedAttribute&);
};

OPENMAYA_NAMESPACE_CLOSE

#endif
