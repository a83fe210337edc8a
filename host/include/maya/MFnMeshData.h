// Function set that makes mesh data objects to hold a mesh in an attribute.
#ifndef LIDHOST_MAYA_MFNMESHDATA_H
#define LIDHOST_MAYA_MFNMESHDATA_H

#include <maya/MApiNamespace.h>

#include <maya/MFnGeometryData.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MFnMeshData : public MFnGeometryData {
public:
    MFnMeshData();
    MFnMeshData(MObject& object, MStatus* ReturnStatus = NULL);
    virtual ~MFnMeshData();
    virtual MFn::Type type() const;
    MObject create(MStatus* ReturnStatus = NULL);

protected:
    virtual bool accepts(const MObject& object) const;

private:
    MFnMeshData(const MFnMeshData&);
    MFnMeshData& operator=(const MFnMeshData&);
};

OPENMAYA_NAMESPACE_CLOSE

#endif
