// The host's thread pool: a plug-in splits work inside one evaluation into tasks that the
// pool's threads run, without starting threads of its own.
#ifndef LIDHOST_MAYA_MTHREADPOOL_H
#define LIDHOST_MAYA_MTHREADPOOL_H

#include <maya/MApiNamespace.h>

#include <maya/MTypes.h>
#include <maya/MStatus.h>

#if defined(_WIN32)
typedef long MThreadRetVal;
#else
typedef void* MThreadRetVal;
#endif

OPENMAYA_MAJOR_NAMESPACE_OPEN

// Opaque: a parallel region's handle on the tasks queued under it.
class MThreadRootTask;

OPENMAYA_NAMESPACE_CLOSE

typedef MThreadRetVal (*MThreadFunc)(void* data);
typedef void (*MThreadCallbackFunc)(void* data, MThreadRootTask* root);

OPENMAYA_MAJOR_NAMESPACE_OPEN

class LIDHOST_API MThreadPool {
public:
    // Takes a reference on the pool, creating it on first use; match each success with release().
    static MStatus init();
    // Calls func(data, root) once, on this thread, and returns when every task queued under
    // root has finished.
    static MStatus newParallelRegion(MThreadCallbackFunc func, void* data);
    // Queues a task under root (inside the region's callback only); it starts at executeAndJoin.
    static MStatus createTask(MThreadFunc func, void* data, MThreadRootTask* root);
    // Runs the tasks queued under root, concurrently and in any order, and waits for them all.
    static MStatus executeAndJoin(MThreadRootTask* root);
    static void release();

private:
    MThreadPool();
};

OPENMAYA_NAMESPACE_CLOSE

#endif
