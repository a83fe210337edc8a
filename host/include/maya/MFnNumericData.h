// Numeric data types of numeric attributes.
#ifndef LIDHOST_MAYA_MFNNUMERICDATA_H
#define LIDHOST_MAYA_MFNNUMERICDATA_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>

// Tags numeric attribute types by scalar kind and component count.
OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MFnNumericData {
public:
    enum Type {
        kInvalid,
        kBoolean,
        kByte,
        kChar,
        kShort,
        k2Short,
        k3Short,
        kLong,
        // Shares kLong's value, 7, and counting resumes from it, so k2Long is 8; a switch with
        // cases for both names does not compile.
        kInt = kLong,
        k2Long,
        k2Int = k2Long,
        k3Long,
        k3Int = k3Long,
        kFloat,
        k2Float,
        k3Float,
        kDouble,
        k2Double,
        k3Double,
        k4Double,
        kAddr,
        kLast
    };
};

OPENMAYA_NAMESPACE_CLOSE

#endif
