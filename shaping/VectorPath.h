#ifndef LIDMORPH_SHAPING_VECTORPATH_H
#define LIDMORPH_SHAPING_VECTORPATH_H

// Which instruction set the pass runs on: the widest the CPU offers, or the one that the
// environment variable LIDMORPH_SIMD names (auto, avx512, avx, sse2, scalar). Every path gives
// the same bits; forcing one is for tests and for ruling a path out.

enum VectorPath { kVectorScalar = 0, kVectorSse2 = 1, kVectorAvx = 2, kVectorAvx512 = 3 };

// The name LIDMORPH_SIMD takes for the path, and `lidmorph info` prints.
const char* vectorPathName(VectorPath path);

// Whether this CPU (and its operating system) runs the path.
bool cpuRunsVectorPath(VectorPath path);

// The widest path this CPU runs.
VectorPath widestVectorPath();

struct VectorPathChoice {
    VectorPath path;
    // The request named no path (unknown), or one this CPU cannot run: the widest it runs is
    // taken instead.
    bool requestRefused;
    bool requestUnknown;
};

// The path for a value of LIDMORPH_SIMD (NULL or empty: auto). The one place it is read.
VectorPathChoice chooseVectorPath(const char* requested);

// The environment's choice: LIDMORPH_SIMD as the process sees it now.
VectorPathChoice vectorPathFromEnvironment();

#endif
