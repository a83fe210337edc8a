// The host's OpenCL device through the system's ICD loader, and MOpenCLInfo on it.
#include "DeviceEvaluator.h"

#include <maya/MGlobal.h>
#include <maya/MOpenCLInfo.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace lidhost {

namespace {

// A text property of a platform or device, through its clGet*Info (whose property names are cl_uint).
template <typename Object>
std::string infoText(cl_int (*get)(Object, cl_uint, size_t, void*, size_t*), Object object, cl_uint what) {
    // The length is asked for first and the text fetched second; a property that fails or is empty
    // gives an empty string.
    size_t size = 0;
    if (get(object, what, 0, nullptr, &size) != CL_SUCCESS || size == 0) return {};
    std::string text(size, '\0');
    get(object, what, size, &text[0], nullptr);
    // The size reported counts the closing null, so "GPU" arrives as 4 bytes and is cut to 3. The
    // buffer starts zero-filled, so a second call that writes nothing also ends as an empty
    // string.
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Picks the first device that yields both a context and a queue. Every way out without one sets
// problem, which tells the reader why there is no device.
OpenCLHost makeHost() {
    OpenCLHost host;
    const char* setting = std::getenv("LIDHOST_OPENCL");
    // Only the exact value "off" counts; an unset variable or another value goes on to look for a
    // device.
    if (setting != nullptr && std::strcmp(setting, "off") == 0) {
        host.problem = "OpenCL is switched off (LIDHOST_OPENCL=off)";
        return host;
    }
    cl_uint platformCount = 0;
    if (clGetPlatformIDs(0, nullptr, &platformCount) != CL_SUCCESS || platformCount == 0) {
        host.problem = "no OpenCL platform is installed";
        return host;
    }
    std::vector<cl_platform_id> platforms(platformCount);
    clGetPlatformIDs(platformCount, platforms.data(), nullptr);
    // A graphics card where any platform has one, as the application prefers; else any device.
    cl_device_type kinds[] = {CL_DEVICE_TYPE_GPU, CL_DEVICE_TYPE_ALL};
    // The kind is the outer loop, so a graphics card on the second platform wins over a processor
    // device on the first. Platforms are tried again with any kind only after none gave a usable
    // card.
    for (cl_device_type kind : kinds) {
        for (cl_platform_id platform : platforms) {
            cl_device_id device = nullptr;
            cl_uint found = 0;
            // One device per platform is asked for, while found counts all that match: it may say
            // 3 though only device is filled in.
            if (clGetDeviceIDs(platform, kind, 1, &device, &found) != CL_SUCCESS || found == 0) continue;
            cl_int status = CL_SUCCESS;
            cl_context context = clCreateContext(nullptr, 1, &device, nullptr, nullptr, &status);
            if (status != CL_SUCCESS) continue;
            // Profiled, so that the evaluator can time a kernel on the device's own clock.
            cl_command_queue queue = clCreateCommandQueue(context, device, CL_QUEUE_PROFILING_ENABLE, &status);
            if (status != CL_SUCCESS) {
                // The context belongs to this attempt alone and would leak if the loop moved on
                // without releasing it.
                clReleaseContext(context);
                continue;
            }
            // Set only once context and queue both exist, so present tells the other functions
            // that both can be used.
            host.present = true;
            host.platformId = platform;
            host.deviceId = device;
            host.context = context;
            host.queue = queue;
            host.platform = infoText(clGetPlatformInfo, platform, CL_PLATFORM_NAME);
            host.device = infoText(clGetDeviceInfo, device, CL_DEVICE_NAME);
            host.version = infoText(clGetDeviceInfo, device, CL_DEVICE_VERSION);
            // Starts at zero so that a failed query reads as a device without double precision.
            cl_device_fp_config doubles = 0;
            clGetDeviceInfo(device, CL_DEVICE_DOUBLE_FP_CONFIG, sizeof doubles, &doubles, nullptr);
            host.doublePrecision = doubles != 0;
            return host;
        }
    }
    host.problem = "no OpenCL device would make a context";
    return host;
}

// The programs built, by source path or program name: a kernel's program lives until the
// kernel is released.
struct Programs {
    // Guards both maps, which have to change together: each key named in kernels must have its
    // program in byName.
    std::mutex mutex;
    std::map<std::string, cl_program> byName;
    // The key each live kernel was made from; releaseOpenCLKernel searches these to see whether a
    // program is still in use.
    std::map<cl_kernel, std::string> kernels;
};

Programs& programs() {
    static Programs* all = new Programs; // outlives every module's static destructors
    return *all;
}

// Finds or builds the program under key, then makes a new kernel from it. A known key reuses its
// program without looking at source. Every failure returns a null kernel, and build and kernel
// name errors are also displayed.
MAutoCLKernel buildKernel(const std::string& key, const std::string& source, const MString& kernelName) {
    const OpenCLHost& host = openCLHost();
    if (!host.present) return MAutoCLKernel();
    Programs& all = programs();
    // Held through the build as well, so two threads asking for the same key build it once.
    std::lock_guard<std::mutex> lock(all.mutex);
    cl_program program = nullptr;
    auto known = all.byName.find(key);
    if (known != all.byName.end()) {
        program = known->second;
    } else {
        const char* text = source.c_str();
        const size_t length = source.size();
        cl_int status = CL_SUCCESS;
        program = clCreateProgramWithSource(host.context, 1, &text, &length, &status);
        if (status != CL_SUCCESS) return MAutoCLKernel();
        if (clBuildProgram(program, 1, &host.deviceId, "", nullptr, nullptr) != CL_SUCCESS) {
            size_t size = 0;
            clGetProgramBuildInfo(program, host.deviceId, CL_PROGRAM_BUILD_LOG, 0, nullptr, &size);
            std::string log(size, '\0');
            if (size > 0) clGetProgramBuildInfo(program, host.deviceId, CL_PROGRAM_BUILD_LOG, size, &log[0], nullptr);
            // The failed program is not in the map yet, so nothing else would release it. The log
            // has to be read before this.
            clReleaseProgram(program);
            MGlobal::displayError(MString("OpenCL program ") + key.c_str() + " does not build: " + log.c_str());
            return MAutoCLKernel();
        }
        // Listed only after a successful build, so a source that failed is tried afresh on the
        // next call.
        all.byName[key] = program;
    }
    cl_int status = CL_SUCCESS;
    cl_kernel kernel = clCreateKernel(program, kernelName.asChar(), &status);
    if (status != CL_SUCCESS) {
        MGlobal::displayError(MString("OpenCL program ") + key.c_str() + " has no kernel " + kernelName);
        return MAutoCLKernel();
    }
    // Each clCreateKernel call makes a distinct kernel, even for the same name, so each gets its
    // own entry. The host's reference keeps the handle from being reused while it is a key here.
    all.kernels[kernel] = key;
    // One reference for the host, given back by releaseOpenCLKernel, and one for the caller.
    clRetainKernel(kernel);
    // kNoRef hands over the reference just counted instead of adding another: creation gives one,
    // the retain above makes two, and the host and the caller each give back one.
    return MAutoCLKernel(kernel, MAutoCLKernel::kNoRef);
}

} // namespace

const OpenCLHost& openCLHost() {
    // Made on the first call and kept, failure included, so a later change to the environment
    // variable has no effect. Threads that arrive together wait for the one making it.
    static const OpenCLHost host = makeHost();
    return host;
}

} // namespace lidhost

using lidhost::openCLHost;

cl_context MOpenCLInfo::getOpenCLContext() { return openCLHost().context; }
cl_device_id MOpenCLInfo::getOpenCLDeviceId() { return openCLHost().deviceId; }
cl_command_queue MOpenCLInfo::getMayaDefaultOpenCLCommandQueue() { return openCLHost().queue; }

// A new queue on each call, owned by the caller, who releases it. It has no profiling, unlike the
// host's default queue.
cl_command_queue MOpenCLInfo::createOpenCLCommandQueue() {
    const lidhost::OpenCLHost& host = openCLHost();
    if (!host.present) return nullptr;
    cl_int status = CL_SUCCESS;
    cl_command_queue queue = clCreateCommandQueue(host.context, host.deviceId, 0, &status);
    return status == CL_SUCCESS ? queue : nullptr;
}

MAutoCLKernel MOpenCLInfo::getOpenCLKernel(const MString& sourceFilePath, const MString& kernelName) {
    // Read in binary mode, so the compiler gets the file's bytes unchanged. This happens on every
    // call, even when the program under this path is already built.
    std::FILE* file = std::fopen(sourceFilePath.asChar(), "rb");
    if (file == nullptr) {
        MGlobal::displayError(MString("OpenCL source ") + sourceFilePath + " cannot be read");
        return MAutoCLKernel();
    }
    std::string source;
    // A 10,000-byte file comes in as 4096, 4096 and 1808 bytes; the next read returns 0 and ends
    // the loop.
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) source.append(chunk, got);
    std::fclose(file);
    return lidhost::buildKernel(sourceFilePath.asChar(), source, kernelName);
}

// The program name serves as the key in the same map that source paths use, so different programs
// need different names.
MAutoCLKernel MOpenCLInfo::getOpenCLKernelFromString(const MString& programSource, const MString& programName,
                                                     const MString& kernelName) {
    return lidhost::buildKernel(programName.asChar(), programSource.asChar(), kernelName);
}

// Undoes buildKernel's bookkeeping. False for a null kernel, one not made here, or one already
// released.
bool MOpenCLInfo::releaseOpenCLKernel(const MAutoCLKernel& kernel) {
    if (kernel.isNull()) return false;
    lidhost::Programs& all = lidhost::programs();
    std::lock_guard<std::mutex> lock(all.mutex);
    auto found = all.kernels.find(kernel.get());
    if (found == all.kernels.end()) return false;
    // Copied, since erasing the entry destroys the string it refers to.
    const std::string key = found->second;
    all.kernels.erase(found);
    // The host's reference, taken as it made the kernel; the caller's own goes with its owner.
    clReleaseKernel(kernel.get());
    // With two kernels from one key, releasing the first finds the other and keeps the program;
    // releasing the second finds none and drops it.
    bool used = false;
    for (const auto& other : all.kernels) used = used || other.second == key;
    if (!used) {
        // OpenCL keeps a program until its kernels are gone, so a kernel the caller still holds
        // goes on working.
        clReleaseProgram(all.byName[key]);
        all.byName.erase(key);
    }
    return true;
}

// Reports on stderr and returns; the caller still has to act on the error itself.
void MOpenCLInfo::checkCLErrorStatus(cl_int err) {
    if (err != CL_SUCCESS) std::fprintf(stderr, "OpenCL error %d\n", static_cast<int>(err));
}

void MOpenCLInfo::appendMessage(MStringArray* messages, const char* format, ...) {
    if (messages == nullptr) return;
    // A longer message is cut to 1023 characters and its closing null.
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    messages->append(MString(text));
}
