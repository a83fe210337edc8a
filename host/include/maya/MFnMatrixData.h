// Function set for matrix data, as a matrix plug's value is read outside a compute.
#ifndef LIDHOST_MAYA_MFNMATRIXDATA_H
#define LIDHOST_MAYA_MFNMATRIXDATA_H

#include <maya/MApiNamespace.h>

#include <maya/MFnBase.h>
#include <maya/MMatrix.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MFnMatrixData : public MFnBase {
public:
    MFnMatrixData();
    MFnMatrixData(MObject& object, MStatus* ReturnStatus = NULL);
    virtual ~MFnMatrixData();
    virtual MFn::Type type() const;

    const MMatrix& matrix(MStatus* ReturnStatus = NULL) const;
    MObject create(const MMatrix& matrix, MStatus* ReturnStatus = NULL);

protected:
    virtual bool accepts(const MObject& object) const;

private:
    MFnMatrixData(const MFnMatrixData&);
    MFnMatrixData& operator=(const MFnMatrixData&);
};

OPENMAYA_NAMESPACE_CLOSE

#endif
