// Iterator over the points of a geometry in object space, optionally restricted to the
// members of one component group (visited in ascending vertex id order).
#ifndef LIDHOST_MAYA_MITGEOMETRY_H
#define LIDHOST_MAYA_MITGEOMETRY_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MDataHandle.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>

namespace lidhost {
// Walks a geometry's points through a separately declared iterator held by pointer. A caller loops
// on isDone and next, reading or setting the current point, or moves whole arrays of positions in
// one call.
class GeometryIterator;
}

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MItGeometry {
public:
    // Pass groupId as an unsigned int: in a two-argument call a plain int converts equally well to
    // the bool of the next overload, which makes the call ambiguous.
    MItGeometry(MDataHandle& dataHandle, unsigned int groupId, bool readOnly = true, MStatus* ReturnStatus = NULL);
    MItGeometry(MDataHandle& dataHandle, bool readOnly = true, MStatus* ReturnStatus = NULL);
    virtual ~MItGeometry();

    bool isDone(MStatus* ReturnStatus = NULL) const;
    MStatus next();
    MStatus reset();
    int index(MStatus* ReturnStatus = NULL) const;
    MPoint position(MSpace::Space space = MSpace::kObject, MStatus* ReturnStatus = NULL) const;
    MStatus setPosition(const MPoint& point, MSpace::Space space = MSpace::kObject);
    int count(MStatus* ReturnStatus = NULL) const;
    int exactCount(MStatus* ReturnStatus = NULL);
    MStatus allPositions(MPointArray& points, MSpace::Space space = MSpace::kObject) const;
    MStatus setAllPositions(const MPointArray& points, MSpace::Space space = MSpace::kObject);

private:
    // Copying is private; a memberwise copy would leave two objects sharing one m_impl.
    MItGeometry(const MItGeometry&);
    MItGeometry& operator=(const MItGeometry&);
    lidhost::GeometryIterator* m_impl;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
