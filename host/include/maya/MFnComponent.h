// Base of the component function sets. A component holds indices into a shape's elements and
// nothing of the shape; a complete one stands for every index from 0 to a count less one.
#ifndef LIDHOST_MAYA_MFNCOMPONENT_H
#define LIDHOST_MAYA_MFNCOMPONENT_H

#include <maya/MApiNamespace.h>

#include <maya/MFnBase.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MFnComponent : public MFnBase {
public:
    MFnComponent();
    MFnComponent(MObject& object, MStatus* ReturnStatus = NULL);
    virtual ~MFnComponent();
    virtual MFn::Type type() const;

    // For a complete component, the complete count.
    int elementCount(MStatus* ReturnStatus = NULL) const;
    MFn::Type componentType(MStatus* ReturnStatus = NULL) const;
    bool isEmpty(MStatus* ReturnStatus = NULL) const;
    bool isComplete(MStatus* ReturnStatus = NULL) const;
    MStatus setComplete(bool complete);

protected:
    virtual bool accepts(const MObject& object) const;

private:
    MFnComponent(const MFnComponent&);
    MFnComponent& operator=(const MFnComponent&);
};

OPENMAYA_NAMESPACE_CLOSE

#endif
