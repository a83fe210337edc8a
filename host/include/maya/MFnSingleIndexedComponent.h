// Function set for components indexed by one number, such as a mesh's vertices.
#ifndef LIDHOST_MAYA_MFNSINGLEINDEXEDCOMPONENT_H
#define LIDHOST_MAYA_MFNSINGLEINDEXEDCOMPONENT_H

#include <maya/MApiNamespace.h>

#include <maya/MFnBase.h>
#include <maya/MIntArray.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MFnSingleIndexedComponent : public MFnBase {
public:
    MFnSingleIndexedComponent();
    MFnSingleIndexedComponent(MObject& object, MStatus* ReturnStatus = NULL);
    virtual ~MFnSingleIndexedComponent();
    virtual MFn::Type type() const;

    MStatus getElements(MIntArray& elements) const;
    int elementCount(MStatus* ReturnStatus = NULL) const;

protected:
    virtual bool accepts(const MObject& object) const;

private:
    MFnSingleIndexedComponent(const MFnSingleIndexedComponent&);
    MFnSingleIndexedComponent& operator=(const MFnSingleIndexedComponent&);
};

OPENMAYA_NAMESPACE_CLOSE

#endif
