// Function set for components indexed by one number, such as a mesh's vertices.
#ifndef LIDHOST_MAYA_MFNSINGLEINDEXEDCOMPONENT_H
#define LIDHOST_MAYA_MFNSINGLEINDEXEDCOMPONENT_H

#include <maya/MApiNamespace.h>

#include <maya/MFnComponent.h>
#include <maya/MIntArray.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

// UNSETTLED in the class reference: what getElements gives for a complete component. Taken
// (Components.cpp): nothing, so that a caller that does not ask isComplete first sees no
// member at all rather than the right answer by luck.
class LIDHOST_API MFnSingleIndexedComponent : public MFnComponent {
public:
    MFnSingleIndexedComponent();
    MFnSingleIndexedComponent(MObject& object, MStatus* ReturnStatus = NULL);
    virtual ~MFnSingleIndexedComponent();
    virtual MFn::Type type() const;

    // A new, empty component of the given type (kMeshVertComponent only here), bound to the set.
    MObject create(MFn::Type compType, MStatus* ReturnStatus = NULL);
    MStatus addElement(int element);
    MStatus addElements(MIntArray& elements);
    int element(int index, MStatus* ReturnStatus = NULL) const;
    // The indices the component lists, in its order. A complete component lists none: ask
    // isComplete and getCompleteData first.
    MStatus getElements(MIntArray& elements) const;
    // Marks the component complete, standing for indices 0 to numElements - 1.
    MStatus setCompleteData(int numElements);
    // kFailure unless the component is complete.
    MStatus getCompleteData(int& numElements) const;

protected:
    virtual bool accepts(const MObject& object) const;

private:
    MFnSingleIndexedComponent(const MFnSingleIndexedComponent&);
    MFnSingleIndexedComponent& operator=(const MFnSingleIndexedComponent&);
};

OPENMAYA_NAMESPACE_CLOSE

#endif
