// Defines the exported version string a loader reads from every plug-in module.
// Include it in exactly one file of a module (through MFnPlugin.h); every other file that
// includes MFnPlugin.h defines MNoVersionString first.
#ifndef LIDHOST_MAYA_MAPIVERSION_H
#define LIDHOST_MAYA_MAPIVERSION_H

#include <maya/MTypes.h>

#define LIDHOST_STRINGIFY_(x) #x
#define LIDHOST_STRINGIFY(x) LIDHOST_STRINGIFY_(x)

#ifndef MNoVersionString
extern "C" {
PLUGIN_EXPORT char MApiVersion[] = LIDHOST_STRINGIFY(MAYA_API_VERSION);
}
#endif

#endif
