// Function set for polygonal meshes. Vertices are stored in single precision.
#ifndef LIDHOST_MAYA_MFNMESH_H
#define LIDHOST_MAYA_MFNMESH_H

#include <maya/MApiNamespace.h>

#include <maya/MFnBase.h>
#include <maya/MFloatPointArray.h>
#include <maya/MIntArray.h>
#include <maya/MPoint.h>
#include <maya/MPointArray.h>

// Builds polygon meshes from flat arrays and moves vertex positions in and out, singly or in bulk.
// Positions passed as MPoint or MPointArray are double precision and lose digits when stored.
OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MFnMesh : public MFnBase {
public:
    MFnMesh();
    MFnMesh(MObject& object, MStatus* ReturnStatus = NULL);
    virtual ~MFnMesh();
    virtual MFn::Type type() const;

    // Polygon corners are laid end to end in polygonConnects: counts of 4 and 3 make its first
    // four entries the first polygon and the next three the second, seven in all. To keep the mesh
    // in an attribute, pass the object from MFnMeshData::create as parentOrOwner.
    MObject create(int numVertices, int numPolygons, const MFloatPointArray& vertexArray,
                   const MIntArray& polygonCounts, const MIntArray& polygonConnects,
                   MObject parentOrOwner = MObject::kNullObj, MStatus* ReturnStatus = NULL);
    MObject create(int numVertices, int numPolygons, const MPointArray& vertexArray, const MIntArray& polygonCounts,
                   const MIntArray& polygonConnects, MObject parentOrOwner = MObject::kNullObj,
                   MStatus* ReturnStatus = NULL);

    int numVertices(MStatus* ReturnStatus = NULL) const;
    int numPolygons(MStatus* ReturnStatus = NULL) const;
    MStatus getPoint(int vertexId, MPoint& pos, MSpace::Space space = MSpace::kObject) const;
    MStatus setPoint(int vertexId, const MPoint& pos, MSpace::Space space = MSpace::kObject);
    MStatus getPoints(MPointArray& vertexArray, MSpace::Space space = MSpace::kObject) const;
    MStatus getPoints(MFloatPointArray& vertexArray, MSpace::Space space = MSpace::kObject) const;
    MStatus setPoints(MPointArray& vertexArray, MSpace::Space space = MSpace::kObject);
    MStatus setPoints(MFloatPointArray& vertexArray, MSpace::Space space = MSpace::kObject);
    // Three floats per vertex with no w, so vertex 2 starts at float 6. The memory belongs to the
    // mesh; do not free it.
    const float* getRawPoints(MStatus* ReturnStatus) const;

protected:
    virtual bool accepts(const MObject& object) const;

private:
    MFnMesh(const MFnMesh&);
    MFnMesh& operator=(const MFnMesh&);
};

OPENMAYA_NAMESPACE_CLOSE

#endif
