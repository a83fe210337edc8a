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

// Read against the class reference (2016 to 2022 pages):
// - init: documented to prepare the pool's creation without creating a thread; the first
//   parallel region starts them (as many as the host's thread count, the caller among them).
// - release: documented to drop a reference; whether the pool goes with the last one is
//   UNSETTLED. Taken: the host keeps a reference of its own, so the pool outlives the plug-ins'
//   last release (one switch, kHostKeepsItsOwnReference in ThreadPool.cpp).
class LIDHOST_API MThreadPool {
public:
    // Takes a reference on the pool; match each success with release(). Starts no thread: the
    // first parallel region does (kInsufficientMemory there when it cannot).
    static MStatus init();
    // Calls func(data, root) once, on this thread, and returns when every task queued under
    // root has finished.
    static MStatus newParallelRegion(MThreadCallbackFunc func, void* data);
    // Queues a task under root (inside the region's callback only); it starts at executeAndJoin.
    static MStatus createTask(MThreadFunc func, void* data, MThreadRootTask* root);
    // Runs the tasks queued under root, concurrently and in any order, and waits for them all.
    static MStatus executeAndJoin(MThreadRootTask* root);
    // Drops the reference init took. The pool is the host's, which keeps a reference of its
    // own: the last plug-in's release leaves its threads, asleep, for the next user.
    static void release();

private:
    MThreadPool();
};

OPENMAYA_NAMESPACE_CLOSE

#endif
