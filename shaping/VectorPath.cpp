/*
 * Decides at run time which instruction set to use, from what the processor and operating system
 * support and an optional name. The platform-specific cpuHas feeds cpuRunsVectorPath, which
 * widestVectorPath probes from widest to narrowest. chooseVectorPath starts from that result and
 * lets a request replace it only when the CPU can run the named path, so the path it returns has
 * passed the probe or is scalar.
 */
#include "shaping/VectorPath.h"

#include <cstdlib>
#include <cstring>

#if defined(_MSC_VER)
#include <immintrin.h>
#include <intrin.h>
#endif

namespace {

#if defined(_MSC_VER)
// cpuid leaf 1 and 7 bits, and the register state the operating system saves (XCR0).
bool osSavesState(unsigned long long mask) { return (_xgetbv(0) & mask) == mask; }

bool cpuHas(VectorPath path) {
    int info[4];
    __cpuid(info, 1);
    const bool osxsave = (info[2] & (1 << 27)) != 0;
    const bool avx = (info[2] & (1 << 28)) != 0;
    if (path == kVectorSse2) {
        return (info[3] & (1 << 26)) != 0;
    }
    // The order matters: xgetbv faults unless OSXSAVE is set, so that bit is tested before XCR0 is
    // read. Mask 0x6 asks for saved XMM and YMM state.
    if (!osxsave || !avx || !osSavesState(0x6)) {
        return false;
    }
    if (path == kVectorAvx) {
        return true;
    }
    __cpuidex(info, 7, 0);
    // 0xE6 adds XCR0 bits 5 to 7, the opmask and ZMM state, to the 0x6 already checked.
    return (info[1] & (1 << 16)) != 0 && osSavesState(0xE6);
}
#elif defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// The compiler's builtins check the operating system's support for the wide registers too.
bool cpuHas(VectorPath path) {
    __builtin_cpu_init();
    switch (path) {
    case kVectorSse2:
        return __builtin_cpu_supports("sse2") != 0;
    case kVectorAvx:
        return __builtin_cpu_supports("avx") != 0;
    case kVectorAvx512:
        return __builtin_cpu_supports("avx512f") != 0;
    default:
        return true;
    }
}
#else
bool cpuHas(VectorPath path) { return path == kVectorScalar; }
#endif

} // namespace

const char* vectorPathName(VectorPath path) {
    switch (path) {
    case kVectorSse2:
        return "sse2";
    case kVectorAvx:
        return "avx";
    case kVectorAvx512:
        return "avx512";
    default:
        return "scalar";
    }
}

bool cpuRunsVectorPath(VectorPath path) { return path == kVectorScalar || cpuHas(path); }

VectorPath widestVectorPath() {
    const VectorPath widest[] = {kVectorAvx512, kVectorAvx, kVectorSse2};
    for (int i = 0; i < 3; ++i) {
        if (cpuRunsVectorPath(widest[i])) {
            return widest[i];
        }
    }
    return kVectorScalar;
}

VectorPathChoice chooseVectorPath(const char* requested) {
    VectorPathChoice choice;
    choice.path = widestVectorPath();
    choice.requestRefused = false;
    choice.requestUnknown = false;
    if (requested == NULL || requested[0] == '\0' || std::strcmp(requested, "auto") == 0) {
        return choice;
    }
    const VectorPath paths[] = {kVectorScalar, kVectorSse2, kVectorAvx, kVectorAvx512};
    for (int i = 0; i < 4; ++i) {
        if (std::strcmp(requested, vectorPathName(paths[i])) == 0) {
            // With "avx512" on a CPU that stops at AVX, path stays kVectorAvx and only
            // requestRefused is set.
            choice.requestRefused = !cpuRunsVectorPath(paths[i]);
            if (!choice.requestRefused) {
                choice.path = paths[i];
            }
            return choice;
        }
    }
    // Matching is case-sensitive, so "AVX" ends here with both flags set and the widest path kept.
    choice.requestRefused = true;
    choice.requestUnknown = true;
    return choice;
}

VectorPathChoice vectorPathFromEnvironment() { return chooseVectorPath(std::getenv("LIDMORPH_SIMD")); }
