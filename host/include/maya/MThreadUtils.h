// The host's threading settings.
#ifndef LIDHOST_MAYA_MTHREADUTILS_H
#define LIDHOST_MAYA_MTHREADUTILS_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>

#ifdef _OPENMP
#include <omp.h>
#endif

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MThreadUtils {
public:
    // The host's current thread count, at least 1.
    static int getNumThreads();
    // In bytes.
    static int getCacheLineSize();
    // Applies getNumThreads to OpenMP in a plug-in built with it; nothing otherwise.
    static void syncNumOpenMPThreads() {
#ifdef _OPENMP
        omp_set_num_threads(getNumThreads());
#endif
    }

private:
    MThreadUtils();
};

OPENMAYA_NAMESPACE_CLOSE

#endif
