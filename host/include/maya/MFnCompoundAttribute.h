// Function set for compound attributes, whose children form one value.
#ifndef LIDHOST_MAYA_MFNCOMPOUNDATTRIBUTE_H
#define LIDHOST_MAYA_MFNCOMPOUNDATTRIBUTE_H

#include <maya/MApiNamespace.h>

#include <maya/MFnAttribute.h>

// Builds an attribute out of other attributes and lets callers walk its children. Create the
// compound first, then attach each child, which must already exist as an attribute object; the
// flags inherited from MFnAttribute then apply to the compound itself.
OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MFnCompoundAttribute : public MFnAttribute {
public:
    MFnCompoundAttribute();
    MFnCompoundAttribute(MObject& object, MStatus* ReturnStatus = NULL);
    MFnCompoundAttribute(const MObject& object, MStatus* ReturnStatus = NULL);
    virtual ~MFnCompoundAttribute();
    virtual MFn::Type type() const;

    MObject create(const MString& full, const MString& brief, MStatus* ReturnStatus = NULL);
    MStatus addChild(const MObject& child);
    MStatus removeChild(const MObject& child);
    unsigned int numChildren(MStatus* ReturnStatus = NULL) const;
    // Indices start at 0, so with numChildren returning 3 the valid ones are 0, 1 and 2.
    MObject child(unsigned int index, MStatus* ReturnStatus = NULL) const;

protected:
    virtual bool accepts(const MObject& object) const;

private:
    MFnCompoundAttribute(const MFnCompoundAttribute&);
    MFnCompoundAttribute& operator=(const MFnCompoundAttribute&);
};

OPENMAYA_NAMESPACE_CLOSE

#endif
