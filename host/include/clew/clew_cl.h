// OpenCL as the kit's plug-ins see it. The platform's kit loads OpenCL at run time through its
// own wrapper; the stand-in maps the same header name onto the system's OpenCL headers and its
// ICD loader, so that an override written against the kit compiles and runs here unchanged.
#ifndef LIDHOST_CLEW_CLEW_CL_H
#define LIDHOST_CLEW_CLEW_CL_H

// OpenCL 1.2: what the platform's deformer evaluator asks of a device, and no later call.
#ifndef CL_TARGET_OPENCL_VERSION
#define CL_TARGET_OPENCL_VERSION 120
#endif
#include <CL/cl.h>

#endif
