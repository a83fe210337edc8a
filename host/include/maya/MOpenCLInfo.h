// The host's OpenCL (OpenMaya, 2016 and later): the one context, device and queue the deformer
// evaluator works on, and kernels compiled in that context. Current generation only.
#ifndef LIDHOST_MAYA_MOPENCLINFO_H
#define LIDHOST_MAYA_MOPENCLINFO_H

#include <maya/MApiNamespace.h>

#include <clew/clew_cl.h>

#include <maya/MTypes.h>
#include <maya/MOpenCLAutoPtr.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MOpenCLInfo {
public:
    // NULL where the host has no OpenCL device.
    static cl_context getOpenCLContext();
    static cl_device_id getOpenCLDeviceId();
    // The queue the evaluator itself enqueues on (in order); a plug-in does not release it.
    static cl_command_queue getMayaDefaultOpenCLCommandQueue();
    // A new queue on the host's device, the caller's to release.
    static cl_command_queue createOpenCLCommandQueue();

    // Compiles a program from a .cl file or from source text and makes its kernel of that name;
    // a null kernel when either fails (the build log goes to the script output as an error).
    // Programs are kept by the host, by path or program name, until their kernels are released.
    static MAutoCLKernel getOpenCLKernel(const MString& sourceFilePath, const MString& kernelName);
    static MAutoCLKernel getOpenCLKernelFromString(const MString& programSource, const MString& programName,
                                                   const MString& kernelName);
    // Gives back a kernel from the two above; true when the host knew it.
    static bool releaseOpenCLKernel(const MAutoCLKernel& kernel);

    // Prints the name of an OpenCL error code on stderr (nothing for CL_SUCCESS).
    static void checkCLErrorStatus(cl_int err);
    // Appends a message made from a printf format to messages (validation's, for one).
    static void appendMessage(MStringArray* messages, const char* format, ...);
};

OPENMAYA_NAMESPACE_CLOSE

#endif
