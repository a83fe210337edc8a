// Function set for numeric attributes, single values or compounds of two or three.
#ifndef LIDHOST_MAYA_MFNNUMERICATTRIBUTE_H
#define LIDHOST_MAYA_MFNNUMERICATTRIBUTE_H

#include <maya/MApiNamespace.h>

#include <maya/MFnAttribute.h>
#include <maya/MFnNumericData.h>

// Creates numeric attributes and manages their limits and defaults. Limits and defaults pass
// through double whatever the unit type, apart from the typed setDefault overloads.
OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MFnNumericAttribute : public MFnAttribute {
public:
    MFnNumericAttribute();
    MFnNumericAttribute(MObject& object, MStatus* ReturnStatus = NULL);
    MFnNumericAttribute(const MObject& object, MStatus* ReturnStatus = NULL);
    virtual ~MFnNumericAttribute();
    virtual MFn::Type type() const;

    MObject create(const MString& fullName, const MString& briefName, MFnNumericData::Type unitType,
                   double defaultValue = 0, MStatus* ReturnStatus = NULL);
    // Groups existing attributes into one value; leaving child3 null makes a compound of two.
    MObject create(const MString& fullName, const MString& briefName, const MObject& child1, const MObject& child2,
                   const MObject& child3 = MObject::kNullObj, MStatus* ReturnStatus = NULL);

    MFnNumericData::Type unitType(MStatus* ReturnStatus = NULL) const;

    MStatus setMin(double min1);
    // The two- and three-argument forms give one limit per component of a compound.
    MStatus setMin(double min1, double min2);
    MStatus setMin(double min1, double min2, double min3);
    MStatus setMax(double max1);
    MStatus setMax(double max1, double max2);
    MStatus setMax(double max1, double max2, double max3);
    // Soft limits set the range a slider shows at first; unlike setMin and setMax they do not
    // bound the value.
    MStatus setSoftMin(double min1);
    MStatus setSoftMax(double max1);
    bool hasMin(MStatus* ReturnStatus = NULL) const;
    bool hasMax(MStatus* ReturnStatus = NULL) const;
    // Call hasMin first, since an attribute need not have a limit.
    MStatus getMin(double& min1) const;
    MStatus getMax(double& max1) const;

    MStatus setDefault(bool value);
    MStatus setDefault(char value);
    // A short argument lands here too, because promotion to int ranks above the other conversions.
    MStatus setDefault(int value);
    MStatus setDefault(float value);
    MStatus setDefault(double value);
    MStatus getDefault(double& value);

protected:
    virtual bool accepts(const MObject& object) const;

private:
    MFnNumericAttribute(const MFnNumericAttribute&);
    MFnNumericAttribute& operator=(const MFnNumericAttribute&);
};

OPENMAYA_NAMESPACE_CLOSE

#endif
