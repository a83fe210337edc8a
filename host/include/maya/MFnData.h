// Data types that attributes can hold.
#ifndef LIDHOST_MAYA_MFNDATA_H
#define LIDHOST_MAYA_MFNDATA_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>

// Names the kinds of data a value can carry, scoped in a class so that MFnData::kMesh stays
// distinct from MFn::kMesh.
OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MFnData {
public:
    // Values count up from 0, so kMesh is 14; inserting an entry renumbers those after it.
    enum Type {
        kInvalid,
        kNumeric,
        kPlugin,
        kPluginGeometry,
        kString,
        kMatrix,
        kStringArray,
        kDoubleArray,
        kFloatArray,
        kIntArray,
        kPointArray,
        kVectorArray,
        kMatrixArray,
        kComponentList,
        kMesh,
        kLattice,
        kNurbsCurve,
        kNurbsSurface,
        kSphere,
        kDynArrayAttrs,
        kDynSweptGeometry,
        kSubdSurface,
        kNObject,
        kNId,
        kAny,
        kLast
    };
};

OPENMAYA_NAMESPACE_CLOSE

#endif
