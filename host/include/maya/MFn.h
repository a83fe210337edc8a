// Function-set type ids of the platform's objects (stand-in: the ones this platform models).
#ifndef LIDHOST_MAYA_MFN_H
#define LIDHOST_MAYA_MFN_H

#include <maya/MApiNamespace.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

class MFn {
public:
    // Numbers are not stable across platform releases; compare by name only.
    enum Type {
        kInvalid = 0,
        kBase,
        kNamedObject,
        kDependencyNode,
        kPluginDependNode,
        kPluginDeformerNode,
        kAttribute,
        kNumericAttribute,
        kCompoundAttribute,
        kTypedAttribute,
        kMatrixAttribute,
        kEnumAttribute,
        kData,
        kGeometryData,
        kMeshData,
        kMatrixData,
        kComponent,
        kSingleIndexedComponent,
        kMeshVertComponent,
        kMesh,
        kPlugin,
        kLast
    };
};

OPENMAYA_NAMESPACE_CLOSE

#endif
