#include "node/LidMorphMeasure.h"

#include <algorithm>

#include <maya/MArgDatabase.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnGeometryData.h>
#include <maya/MFnMatrixData.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MPlug.h>
#include <maya/MPoint.h>
#include <maya/MPxDeformerNode.h>
#include <maya/MSelectionList.h>

#include "node/GeometryReading.h"
#include "node/LidMorph.h"
#include "node/ParallelRanges.h"
#include "node/RangedMeasure.h"
#include "node/ReadingRules.h"
#include "shaping/LaneKernels.h"

namespace {

// The flag that names elements is the reading contract's, which the rig's check reads too.
const char* const kIndexFlag = kMeasureIndexFlag;
const char* const kIndexFlagLong = kMeasureIndexFlagLong;
const char* const kGeometryFlag = "-g";
const char* const kGeometryFlagLong = "-geometry";
const char* const kVectorPathFlag = "-vp";
const char* const kVectorPathFlagLong = "-vectorPath";

// maxDisplacement's "measure again", which every pass measures before it uses the value.
const double kMeasureAgain = -1.0;

// The element of an array plug at a logical index, when it exists: looked up without making it.
// Outside compute the array is evaluated first, or only elements evaluated before would count.
bool existingElement(MPlug& array, unsigned int logicalIndex, MPlug& element) {
    const unsigned int count = array.evaluateNumElements();
    for (unsigned int p = 0; p < count; ++p) {
        MPlug candidate = array.elementByPhysicalIndex(p);
        if (candidate.logicalIndex() == logicalIndex) {
            element = candidate;
            return true;
        }
    }
    return false;
}

MString text(int number) {
    MString result;
    result += number;
    return result;
}

// The mesh a mesh plug holds; false when it holds none.
bool meshOf(const MPlug& plug, MObject& mesh) {
    // The order matters: mesh is inspected only after a successful read, and its type only once it
    // is known not to be null.
    return plug.getValue(mesh) == MStatus::kSuccess && !mesh.isNull() && mesh.hasFn(MFn::kMeshData);
}

} // namespace

const char* const lidMorphMeasure::kName = kMeasureCommand;

lidMorphMeasure::lidMorphMeasure()
    : m_node(), m_nodeName(), m_indices(), m_values(), m_madeElements(), m_measured(false) {}

lidMorphMeasure::~lidMorphMeasure() {}

void* lidMorphMeasure::creator() { return new lidMorphMeasure(); }

MSyntax lidMorphMeasure::newSyntax() {
    MSyntax syntax;
    syntax.addFlag(kIndexFlag, kIndexFlagLong, MSyntax::kLong);
    syntax.makeFlagMultiUse(kIndexFlag);
    syntax.addFlag(kGeometryFlag, kGeometryFlagLong, MSyntax::kLong);
    syntax.addFlag(kVectorPathFlag, kVectorPathFlagLong);
    // No node for -vectorPath; a measurement checks that it has one.
    syntax.setObjectType(MSyntax::kSelectionList, 0, 1);
    syntax.useSelectionAsDefault(true);
    return syntax;
}

// Maya asks this after doIt to decide whether to keep the command for undo. It turns true only
// once the writes are queued, so a command that fails earlier leaves no undo entry.
bool lidMorphMeasure::isUndoable() const { return m_measured; }

MStatus lidMorphMeasure::fail(const MString& text) {
    displayError(MString(kName) + ": " + text);
    return MStatus::kFailure;
}

MStatus lidMorphMeasure::doIt(const MArgList& args) {
    MStatus status;
    MArgDatabase parsed(syntax(), args, &status);
    if (!status) {
        return status;
    }
    MSelectionList objects;
    parsed.getObjects(objects);
    if (parsed.isFlagSet(kVectorPathFlag)) {
        // What the module's passes run on, as it chose when it loaded: a question, not a change.
        if (objects.length() != 0 || parsed.isFlagSet(kIndexFlag) || parsed.isFlagSet(kGeometryFlag)) {
            return fail("-vectorPath takes no node and no other flag: it measures nothing");
        }
        setResult(MString(vectorPathName(activeLaneKernels().path)));
        return MStatus::kSuccess;
    }
    if (objects.length() != 1 || !objects.getDependNode(0, m_node)) {
        return fail("name one lidMorph node, or select it: at least 1 is needed");
    }
    MFnDependencyNode nodeFn(m_node);
    m_nodeName = nodeFn.name();
    if (nodeFn.typeId() != lidMorph::id) {
        return fail(m_nodeName + " is not a lidMorph node");
    }

    int geometry = 0;
    if (parsed.isFlagSet(kGeometryFlag)) {
        parsed.getFlagArgument(kGeometryFlag, 0, geometry);
    }
    if (geometry < 0) {
        return fail("-geometry " + text(geometry) + " is not a geometry index (0 or more)");
    }
    MPlug targets(m_node, lidMorph::inputTarget);
    const unsigned int useCount = parsed.numberOfFlagUses(kIndexFlag);
    for (unsigned int use = 0; use < useCount; ++use) {
        MArgList values;
        parsed.getFlagArgumentList(kIndexFlag, use, values);
        const int index = values.asInt(0);
        if (index < 0) {
            return fail("-index " + text(index) + " is not an element index (0 or more)");
        }
        m_indices.push_back(static_cast<unsigned int>(index));
    }
    if (useCount == 0) {
        // Every element that holds a target mesh: the elements a pass measures.
        const unsigned int count = targets.evaluateNumElements();
        for (unsigned int p = 0; p < count; ++p) {
            MPlug element = targets.elementByPhysicalIndex(p);
            MObject mesh;
            if (meshOf(element.child(lidMorph::inputMesh), mesh)) {
                m_indices.push_back(element.logicalIndex());
            }
        }
        if (m_indices.empty()) {
            return fail(m_nodeName + " has no inputTarget element with a target mesh to measure");
        }
    }
    std::sort(m_indices.begin(), m_indices.end());
    m_indices.erase(std::unique(m_indices.begin(), m_indices.end()), m_indices.end());

    // The geometry as the pass gets it: the deformer's input, its matrix, and the members of
    // the deformer's set in ascending vertex order, widened to double as the iterator gives them.
    MPlug inputs(m_node, MPxDeformerNode::input);
    MPlug input;
    MObject geometryData;
    if (!existingElement(inputs, static_cast<unsigned int>(geometry), input) ||
        !meshOf(input.child(MPxDeformerNode::inputGeom), geometryData)) {
        return fail(m_nodeName + " has no input geometry " + text(geometry) + " (evaluate it once with that geometry)");
    }
    int groupId = 0;
    input.child(MPxDeformerNode::groupId).getValue(groupId);
    MFnGeometryData dataFn(geometryData);
    MMatrix world;
    dataFn.getMatrix(world);
    MFnMesh geometryFn(geometryData);
    const MeshPoints geometryPoints = readMeshPoints(geometryFn);
    // A whole-mesh set is a complete component, which lists no ids; a partial one is taken as
    // the iterator visits it: ascending, each once, within the mesh.
    std::vector<int> ids;
    MIntArray listed;
    if (readSetMembers(geometryData, groupId, listed) == kListedIds) {
        for (unsigned int m = 0; m < listed.length(); ++m) {
            if (listed[m] >= 0 && listed[m] < geometryPoints.count) {
                ids.push_back(listed[m]);
            }
        }
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    } else {
        for (int v = 0; v < geometryPoints.count; ++v) {
            ids.push_back(v);
        }
    }
    std::vector<MPoint> points(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const float* p = geometryPoints.xyz + 3 * static_cast<std::size_t>(ids[i]);
        points[i] = MPoint(static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2]));
    }
    const unsigned int count = static_cast<unsigned int>(ids.size());

    // Each element measured exactly as the pass measures it.
    const MMatrix inverseWorld = world.inverse();
    ParallelRanges ranges;
    std::vector<double> maxima;
    for (std::size_t e = 0; e < m_indices.size(); ++e) {
        MPlug element;
        MObject targetMesh;
        if (!existingElement(targets, m_indices[e], element) ||
            !meshOf(element.child(lidMorph::inputMesh), targetMesh)) {
            return fail(m_nodeName + ".inputTarget[" + text(static_cast<int>(m_indices[e])) + "] holds no target mesh");
        }
        MObject matrixData;
        element.child(lidMorph::inputMatrix).getValue(matrixData);
        MFnMatrixData matrixFn(matrixData);
        MMatrix F = matrixFn.matrix();
        F *= inverseWorld;
        const MMatrix Finv = F.inverse();
        MFnMesh targetFn(targetMesh);
        m_values.push_back(measureInRanges(ranges, maxima, activeLaneKernels(), readMeshPoints(targetFn), Finv,
                                           count > 0 ? &points[0] : NULL, count > 0 ? &ids[0] : NULL, count));
    }

    MPlug stored(m_node, lidMorph::maxDisplacement);
    for (std::size_t e = 0; e < m_indices.size(); ++e) {
        MPlug existing;
        if (!existingElement(stored, m_indices[e], existing)) {
            m_madeElements.push_back(m_indices[e]);
        }
        m_modifier.newPlugValueDouble(stored.elementByLogicalIndex(m_indices[e]), m_values[e]);
    }
    m_modifier.newPlugValueShort(MPlug(m_node, lidMorph::computeDisplacements), kModeStored);
    m_measured = true;
    return redoIt();
}

MStatus lidMorphMeasure::redoIt() {
    // If a write fails, the modifier is undone so that a partial set of values does not stay on
    // the node.
    const MStatus status = m_modifier.doIt();
    if (!status) {
        m_modifier.undoIt();
        return fail("could not store the measured values on " + m_nodeName);
    }
    // The result is rebuilt on every redo, since this same function also serves the first run.
    clearResult();
    for (std::size_t e = 0; e < m_values.size(); ++e) {
        appendToResult(m_values[e]);
    }
    MGlobal::displayInfo("[" + m_nodeName + "] maxDisplacement values have been stored successfully.");
    return MStatus::kSuccess;
}

MStatus lidMorphMeasure::undoIt() {
    const MStatus status = m_modifier.undoIt();
    // An element the command made may outlive the undo (the platform does not promise that it
    // goes), reading the attribute's default, 0, which "Stored" would take as the maximum: it
    // is marked to be measured again instead, as the pass measures an element it never had.
    MPlug stored(m_node, lidMorph::maxDisplacement);
    for (std::size_t e = 0; e < m_madeElements.size(); ++e) {
        MPlug element;
        if (existingElement(stored, m_madeElements[e], element)) {
            element.setValue(kMeasureAgain);
        }
    }
    return status;
}
