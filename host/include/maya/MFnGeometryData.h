// Function set for geometry data as it flows between nodes: the geometry's matrix and its
// component groups (a deformer's set on the geometry is the group its groupId names).
#ifndef LIDHOST_MAYA_MFNGEOMETRYDATA_H
#define LIDHOST_MAYA_MFNGEOMETRYDATA_H

#include <maya/MApiNamespace.h>

#include <maya/MFnBase.h>
#include <maya/MMatrix.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MFnGeometryData : public MFnBase {
public:
    MFnGeometryData();
    MFnGeometryData(MObject& object, MStatus* ReturnStatus = NULL);
    virtual ~MFnGeometryData();
    virtual MFn::Type type() const;

    MStatus getMatrix(MMatrix& matrix) const;
    bool hasObjectGroup(unsigned int id, MStatus* ReturnStatus = NULL) const;
    // The group's members as a component object; a null object when there is no such group.
    // A set that holds a whole mesh is a complete component. Whether the object is the group's
    // own or a copy is UNSETTLED; taken: its own (DataSets.cpp), so reading it copies nothing.
    MObject objectGroupComponent(unsigned int id, MStatus* ReturnStatus = NULL) const;

protected:
    virtual bool accepts(const MObject& object) const;

private:
    MFnGeometryData(const MFnGeometryData&);
    MFnGeometryData& operator=(const MFnGeometryData&);
};

OPENMAYA_NAMESPACE_CLOSE

#endif
