// Function set for matrix attributes.
#ifndef LIDHOST_MAYA_MFNMATRIXATTRIBUTE_H
#define LIDHOST_MAYA_MFNMATRIXATTRIBUTE_H

#include <maya/MApiNamespace.h>

#include <maya/MFnAttribute.h>
#include <maya/MMatrix.h>

// Creates matrix attributes and reads or sets their default value, leaving flags and names to
// MFnAttribute.
OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MFnMatrixAttribute : public MFnAttribute {
public:
    // This nested Type hides the inherited meaning of the name, which is why type() spells out
    // MFn::Type.
    enum Type { kFloat, kDouble };

    MFnMatrixAttribute();
    MFnMatrixAttribute(MObject& object, MStatus* ReturnStatus = NULL);
    MFnMatrixAttribute(const MObject& object, MStatus* ReturnStatus = NULL);
    virtual ~MFnMatrixAttribute();
    virtual MFn::Type type() const;

    MObject create(const MString& fullName, const MString& briefName, Type matrixType = kDouble,
                   MStatus* ReturnStatus = NULL);
    // Not const, unlike the getters of MFnEnumAttribute, so it cannot be called through a const
    // function set.
    MStatus getDefault(MMatrix& defaultValue);
    MStatus setDefault(const MMatrix& defaultValue);

protected:
    virtual bool accepts(const MObject& object) const;

private:
    MFnMatrixAttribute(const MFnMatrixAttribute&);
    MFnMatrixAttribute& operator=(const MFnMatrixAttribute&);
};

OPENMAYA_NAMESPACE_CLOSE

#endif
