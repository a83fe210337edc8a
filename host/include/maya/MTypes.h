// Basic types, version and portability macros of the platform (stand-in).
#ifndef LIDHOST_MAYA_MTYPES_H
#define LIDHOST_MAYA_MTYPES_H

#include <cstddef>

// The platform version this stand-in mirrors; a kit's build reads it from here.
#define MAYA_API_VERSION 201600

#ifndef NULL
#define NULL 0
#endif

#if defined(_WIN32)
#define PLUGIN_EXPORT _declspec(dllexport)
#else
#define PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

// Visibility of the stand-in's own libraries (not a platform name).
#if defined(_WIN32)
#define LIDHOST_API
#else
#define LIDHOST_API __attribute__((visibility("default")))
#endif

class MStatus;

typedef void* (*MCreatorFunction)();
typedef MStatus (*MInitializeFunction)();

typedef double double2[2];
typedef double double3[3];
typedef double double4[4];
typedef float float2[2];
typedef float float3[3];
typedef int int2[2];
typedef int int3[3];
typedef short short2[2];
typedef short short3[3];

#if defined(_WIN32)
typedef __int64 MInt64;
#else
typedef long MInt64;
#endif

class LIDHOST_API MSpace {
public:
    enum Space {
        kInvalid = 0,
        kTransform = 1,
        kPreTransform = 2,
        kPostTransform = 3,
        kWorld = 4,
        kObject = kPreTransform,
        kLast = 5
    };
};

#endif
