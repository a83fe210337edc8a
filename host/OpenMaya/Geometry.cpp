// Geometry: the point iterator a deformer walks and the mesh function sets.
#include "GeometryIterator.h"
#include "Model.h"
#include "Status.h"

#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MItGeometry.h>

#include <algorithm>

using lidhost::GeometryIterator;
using lidhost::MeshData;
using lidhost::ObjectAccess;
using lidhost::setStatus;

namespace {

// Points are packed as three floats per vertex, so vertex 4 starts at float 12. The id must
// already be within the mesh: callers check it, loop over vertexCount() or take it from the
// filtered ids of an iterator.
MPoint widen(const MeshData& mesh, int id) {
    const std::size_t at = static_cast<std::size_t>(id) * 3u;
    return MPoint(static_cast<double>(mesh.points[at]), static_cast<double>(mesh.points[at + 1]),
                  static_cast<double>(mesh.points[at + 2]));
}

// Inverse of widen. The point is rounded to float precision and its w is dropped, not divided out,
// so (2, 4, 6, 2) is stored as 2, 4, 6.
void narrow(MeshData& mesh, int id, const MPoint& p) {
    const std::size_t at = static_cast<std::size_t>(id) * 3u;
    mesh.points[at] = static_cast<float>(p.x);
    mesh.points[at + 1] = static_cast<float>(p.y);
    mesh.points[at + 2] = static_cast<float>(p.z);
}

// Without a DAG path only object space is available.
bool objectSpace(MSpace::Space space) { return space == MSpace::kObject; }

GeometryIterator* makeIterator(MDataHandle& handle, const unsigned int* groupId, bool readOnly, MStatus* status) {
    lidhost::Value* value = ObjectAccess::value(handle);
    GeometryIterator* it = new GeometryIterator();
    it->readOnly = readOnly;
    if (!value || !value->mesh) {
        setStatus(status, MStatus::kInvalidParameter);
        return it;
    }
    it->mesh = value->mesh;
    const MeshData& mesh = *value->mesh;
    auto group = groupId ? mesh.groups.find(*groupId) : mesh.groups.end();
    // A complete group, like no group, visits every vertex.
    if (group != mesh.groups.end() && !group->second.component->complete) {
        it->ids = group->second.component->ids;
        std::sort(it->ids.begin(), it->ids.end());
        it->ids.erase(std::unique(it->ids.begin(), it->ids.end()), it->ids.end());
        // A member beyond the mesh is not a point of it.
        it->ids.erase(
            std::remove_if(it->ids.begin(), it->ids.end(), [&](int id) { return id < 0 || id >= mesh.vertexCount(); }),
            it->ids.end());
    } else {
        it->ids.resize(static_cast<std::size_t>(mesh.vertexCount()));
        for (std::size_t i = 0; i < it->ids.size(); ++i) it->ids[i] = static_cast<int>(i);
    }
    setStatus(status, MStatus::kSuccess);
    return it;
}

} // namespace

// The address of the parameter is only used during the call; makeIterator looks the group up and
// does not keep the pointer.
MItGeometry::MItGeometry(MDataHandle& dataHandle, unsigned int groupId, bool readOnly, MStatus* ReturnStatus)
    : m_impl(makeIterator(dataHandle, &groupId, readOnly, ReturnStatus)) {}

MItGeometry::MItGeometry(MDataHandle& dataHandle, bool readOnly, MStatus* ReturnStatus)
    : m_impl(makeIterator(dataHandle, nullptr, readOnly, ReturnStatus)) {}

MItGeometry::~MItGeometry() {
    // Counted from the position at each reset and at the end, so that a step costs no more.
    const long steps = m_impl->steps + static_cast<long>(m_impl->position);
    if (steps != 0) lidhost::Registry::instance().iteratorSteps.fetch_add(steps);
    delete m_impl;
}

// Position counts steps through ids and is not a vertex id; index() translates it.
bool MItGeometry::isDone(MStatus* ReturnStatus) const {
    setStatus(ReturnStatus, MStatus::kSuccess);
    return m_impl->position >= m_impl->ids.size();
}

// Position stops at ids.size(). With three ids the third call succeeds and makes isDone() true,
// and a fourth returns kFailure without moving.
MStatus MItGeometry::next() {
    if (m_impl->position >= m_impl->ids.size()) return MStatus::kFailure;
    ++m_impl->position;
    return MStatus::kSuccess;
}

MStatus MItGeometry::reset() {
    m_impl->steps += static_cast<long>(m_impl->position);
    m_impl->position = 0;
    return MStatus::kSuccess;
}

// Gives the vertex id in the mesh, which differs from the step count when a group is walked: for
// ids 2, 5, 9 the second step returns 5. Past the end it is -1, which is no valid id.
int MItGeometry::index(MStatus* ReturnStatus) const {
    if (m_impl->position >= m_impl->ids.size()) {
        setStatus(ReturnStatus, MStatus::kFailure);
        return -1;
    }
    setStatus(ReturnStatus, MStatus::kSuccess);
    return m_impl->ids[m_impl->position];
}

MPoint MItGeometry::position(MSpace::Space space, MStatus* ReturnStatus) const {
    // The range test also covers an iterator without a mesh, since that one has no ids; the
    // dereference below relies on it. The status tells the two causes apart, and a wrong space is
    // reported first, even past the end.
    if (!objectSpace(space) || m_impl->position >= m_impl->ids.size()) {
        setStatus(ReturnStatus, objectSpace(space) ? MStatus::kFailure : MStatus::kInvalidParameter);
        return MPoint();
    }
    setStatus(ReturnStatus, MStatus::kSuccess);
    return widen(*m_impl->mesh, m_impl->ids[m_impl->position]);
}

MStatus MItGeometry::setPosition(const MPoint& point, MSpace::Space space) {
    if (!objectSpace(space)) return MStatus::kInvalidParameter;
    // A read-only iterator refuses writes here and in setAllPositions, the two methods that change
    // points.
    if (m_impl->readOnly) return MStatus::kFailure;
    if (m_impl->position >= m_impl->ids.size()) return MStatus::kFailure;
    narrow(*m_impl->mesh, m_impl->ids[m_impl->position], point);
    return MStatus::kSuccess;
}

// Counts all ids of the walk, not those still ahead, so the result does not change as next()
// advances.
int MItGeometry::count(MStatus* ReturnStatus) const {
    setStatus(ReturnStatus, MStatus::kSuccess);
    return static_cast<int>(m_impl->ids.size());
}

int MItGeometry::exactCount(MStatus* ReturnStatus) { return count(ReturnStatus); }

// Independent of the current position: it neither reads nor moves it. Entry i belongs to the
// vertex ids[i], so for a group the array is shorter than the mesh and cannot be indexed by vertex
// id.
MStatus MItGeometry::allPositions(MPointArray& points, MSpace::Space space) const {
    if (!objectSpace(space)) return MStatus::kInvalidParameter;
    // Having no ids would not be enough protection here, because the point storage is fetched
    // before the loop. A mesh without points passes and gives an empty array.
    if (!m_impl->mesh) return MStatus::kFailure;
    const std::vector<int>& ids = m_impl->ids;
    const float* source = m_impl->mesh->points.data();
    points.setLength(static_cast<unsigned int>(ids.size()));
    // Field by field: a host copies its points in bulk, so this should cost what a copy costs.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const float* p = source + static_cast<std::size_t>(ids[i]) * 3u;
        MPoint& out = points[static_cast<unsigned int>(i)];
        out.x = static_cast<double>(p[0]);
        out.y = static_cast<double>(p[1]);
        out.z = static_cast<double>(p[2]);
        out.w = 1.0;
    }
    return MStatus::kSuccess;
}

// Counterpart of allPositions, with the same order of entries. All checks come before the first
// write, so a refused call leaves the mesh unchanged.
MStatus MItGeometry::setAllPositions(const MPointArray& points, MSpace::Space space) {
    if (!objectSpace(space)) return MStatus::kInvalidParameter;
    if (m_impl->readOnly || !m_impl->mesh) return MStatus::kFailure;
    // One entry per visited point, in visiting order.
    if (points.length() != m_impl->ids.size()) return MStatus::kInvalidParameter;
    const std::vector<int>& ids = m_impl->ids;
    float* target = m_impl->mesh->points.data();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        float* p = target + static_cast<std::size_t>(ids[i]) * 3u;
        const MPoint& in = points[static_cast<unsigned int>(i)];
        p[0] = static_cast<float>(in.x);
        p[1] = static_cast<float>(in.y);
        p[2] = static_cast<float>(in.z);
    }
    return MStatus::kSuccess;
}

// ---- MFnMesh

namespace {
// Null when the object carries no mesh data, which is how the methods below recognise a function
// set that is not bound to a mesh.
MeshData* meshOf(const MObject& object) { return ObjectAccess::as<MeshData>(object); }
} // namespace

MFnMesh::MFnMesh() {}
MFnMesh::MFnMesh(MObject& object, MStatus* ReturnStatus) { setStatus(ReturnStatus, setObject(object).statusCode()); }
MFnMesh::~MFnMesh() {}
MFn::Type MFnMesh::type() const { return MFn::kMesh; }
// The test is on the data an object carries, and MFnMeshData uses the same one, so both function
// sets accept the same objects.
bool MFnMesh::accepts(const MObject& object) const { return meshOf(object) != nullptr; }

namespace {
// Shared by both create() overloads; the point type only matters where coordinates are cast to
// float. The input is checked before anything is changed, so a rejected call leaves the owner and
// the bound object as they were and returns a null MObject.
template <class PointArray>
MObject createMesh(MObject& bound, int numVertices, int numPolygons, const PointArray& vertexArray,
                   const MIntArray& polygonCounts, const MIntArray& polygonConnects, MObject& owner,
                   MStatus* ReturnStatus) {
    if (numVertices < 0 || numPolygons < 0 || vertexArray.length() != static_cast<unsigned int>(numVertices) ||
        polygonCounts.length() != static_cast<unsigned int>(numPolygons)) {
        setStatus(ReturnStatus, MStatus::kInvalidParameter);
        return MObject();
    }
    // The connect list holds the vertex ids of all polygons one after another, so its length has
    // to equal the sum of the counts. A quad and a triangle, counts 4 and 3, need 7 entries.
    long total = 0;
    for (unsigned int i = 0; i < polygonCounts.length(); ++i) total += polygonCounts[i];
    if (total != static_cast<long>(polygonConnects.length())) {
        setStatus(ReturnStatus, MStatus::kInvalidParameter);
        return MObject();
    }
    // An owner that already carries a mesh is refilled and returned; otherwise a new mesh is made.
    // The lookup is repeated on the result because the first pointer is null in the second case.
    MeshData* mesh = meshOf(owner);
    MObject result = mesh ? owner : ObjectAccess::make(new MeshData());
    mesh = meshOf(result);
    // Points, counts and connects are replaced in full, but the groups of a reused owner stay.
    // Members that no longer fit a smaller mesh are dropped when makeIterator reads them.
    mesh->points.resize(static_cast<std::size_t>(numVertices) * 3u);
    for (int v = 0; v < numVertices; ++v) {
        const std::size_t at = static_cast<std::size_t>(v) * 3u;
        mesh->points[at] = static_cast<float>(vertexArray[static_cast<unsigned int>(v)].x);
        mesh->points[at + 1] = static_cast<float>(vertexArray[static_cast<unsigned int>(v)].y);
        mesh->points[at + 2] = static_cast<float>(vertexArray[static_cast<unsigned int>(v)].z);
    }
    mesh->polygonCounts.assign(polygonCounts.length(), 0);
    for (unsigned int i = 0; i < polygonCounts.length(); ++i) mesh->polygonCounts[i] = polygonCounts[i];
    mesh->polygonConnects.assign(polygonConnects.length(), 0);
    for (unsigned int i = 0; i < polygonConnects.length(); ++i) mesh->polygonConnects[i] = polygonConnects[i];
    // From here on the function set works on the new mesh, so a caller can query it without
    // calling setObject.
    bound = result;
    setStatus(ReturnStatus, MStatus::kSuccess);
    return result;
}
} // namespace

MObject MFnMesh::create(int numVertices, int numPolygons, const MFloatPointArray& vertexArray,
                        const MIntArray& polygonCounts, const MIntArray& polygonConnects, MObject parentOrOwner,
                        MStatus* ReturnStatus) {
    return createMesh(m_bound, numVertices, numPolygons, vertexArray, polygonCounts, polygonConnects, parentOrOwner,
                      ReturnStatus);
}

MObject MFnMesh::create(int numVertices, int numPolygons, const MPointArray& vertexArray,
                        const MIntArray& polygonCounts, const MIntArray& polygonConnects, MObject parentOrOwner,
                        MStatus* ReturnStatus) {
    return createMesh(m_bound, numVertices, numPolygons, vertexArray, polygonCounts, polygonConnects, parentOrOwner,
                      ReturnStatus);
}

// A mesh with no vertices also gives 0, so only the status shows whether a mesh is bound.
int MFnMesh::numVertices(MStatus* ReturnStatus) const {
    MeshData* mesh = meshOf(m_bound);
    setStatus(ReturnStatus, mesh ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return mesh ? mesh->vertexCount() : 0;
}

int MFnMesh::numPolygons(MStatus* ReturnStatus) const {
    MeshData* mesh = meshOf(m_bound);
    setStatus(ReturnStatus, mesh ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return mesh ? static_cast<int>(mesh->polygonCounts.size()) : 0;
}

// On failure pos keeps its old value. The id is checked against the whole mesh, not against a
// group.
MStatus MFnMesh::getPoint(int vertexId, MPoint& pos, MSpace::Space space) const {
    MeshData* mesh = meshOf(m_bound);
    if (!mesh || !objectSpace(space) || vertexId < 0 || vertexId >= mesh->vertexCount()) {
        return MStatus::kInvalidParameter;
    }
    pos = widen(*mesh, vertexId);
    return MStatus::kSuccess;
}

MStatus MFnMesh::setPoint(int vertexId, const MPoint& pos, MSpace::Space space) {
    MeshData* mesh = meshOf(m_bound);
    if (!mesh || !objectSpace(space) || vertexId < 0 || vertexId >= mesh->vertexCount()) {
        return MStatus::kInvalidParameter;
    }
    narrow(*mesh, vertexId, pos);
    return MStatus::kSuccess;
}

// Resizes the caller's array to one entry per vertex, indexed by vertex id, unlike the group order
// of MItGeometry::allPositions.
MStatus MFnMesh::getPoints(MPointArray& vertexArray, MSpace::Space space) const {
    MeshData* mesh = meshOf(m_bound);
    if (!mesh || !objectSpace(space)) return MStatus::kInvalidParameter;
    vertexArray.setLength(static_cast<unsigned int>(mesh->vertexCount()));
    for (int v = 0; v < mesh->vertexCount(); ++v) vertexArray[static_cast<unsigned int>(v)] = widen(*mesh, v);
    return MStatus::kSuccess;
}

MStatus MFnMesh::getPoints(MFloatPointArray& vertexArray, MSpace::Space space) const {
    MeshData* mesh = meshOf(m_bound);
    if (!mesh || !objectSpace(space)) return MStatus::kInvalidParameter;
    vertexArray.setLength(static_cast<unsigned int>(mesh->vertexCount()));
    for (int v = 0; v < mesh->vertexCount(); ++v) {
        const std::size_t at = static_cast<std::size_t>(v) * 3u;
        vertexArray[static_cast<unsigned int>(v)] =
            MFloatPoint(mesh->points[at], mesh->points[at + 1], mesh->points[at + 2]);
    }
    return MStatus::kSuccess;
}

// The length must match the mesh exactly, so this can move vertices but not add or remove any;
// create() is the way to change their number.
MStatus MFnMesh::setPoints(MPointArray& vertexArray, MSpace::Space space) {
    MeshData* mesh = meshOf(m_bound);
    if (!mesh || !objectSpace(space) || vertexArray.length() != static_cast<unsigned int>(mesh->vertexCount()))
        return MStatus::kInvalidParameter;
    for (int v = 0; v < mesh->vertexCount(); ++v) narrow(*mesh, v, vertexArray[static_cast<unsigned int>(v)]);
    return MStatus::kSuccess;
}

// Both sides hold floats, so the coordinates are stored without rounding; w is ignored.
MStatus MFnMesh::setPoints(MFloatPointArray& vertexArray, MSpace::Space space) {
    MeshData* mesh = meshOf(m_bound);
    if (!mesh || !objectSpace(space) || vertexArray.length() != static_cast<unsigned int>(mesh->vertexCount()))
        return MStatus::kInvalidParameter;
    for (int v = 0; v < mesh->vertexCount(); ++v) {
        const std::size_t at = static_cast<std::size_t>(v) * 3u;
        const MFloatPoint& p = vertexArray[static_cast<unsigned int>(v)];
        mesh->points[at] = p.x;
        mesh->points[at + 1] = p.y;
        mesh->points[at + 2] = p.z;
    }
    return MStatus::kSuccess;
}

// Points into the mesh itself, three floats per vertex and no w. Later edits show through it, and
// refilling the mesh with create() may reallocate the storage and leave the pointer dangling. An
// empty mesh gives null with kSuccess.
const float* MFnMesh::getRawPoints(MStatus* ReturnStatus) const {
    MeshData* mesh = meshOf(m_bound);
    setStatus(ReturnStatus, mesh ? MStatus::kSuccess : MStatus::kInvalidParameter);
    return mesh && !mesh->points.empty() ? mesh->points.data() : nullptr;
}

// ---- MFnMeshData

MFnMeshData::MFnMeshData() {}
MFnMeshData::MFnMeshData(MObject& object, MStatus* ReturnStatus) {
    setStatus(ReturnStatus, setObject(object).statusCode());
}
MFnMeshData::~MFnMeshData() {}
MFn::Type MFnMeshData::type() const { return MFn::kMeshData; }
bool MFnMeshData::accepts(const MObject& object) const { return meshOf(object) != nullptr; }

// Binds and returns a new, empty mesh. Passed as the owner to MFnMesh::create, it is filled there
// in place of another new one.
MObject MFnMeshData::create(MStatus* ReturnStatus) {
    m_bound = ObjectAccess::make(new MeshData());
    setStatus(ReturnStatus, MStatus::kSuccess);
    return m_bound;
}
