// The host's thread pool on std::thread: a fixed set of workers that take tasks from the
// batches being joined. The thread calling executeAndJoin works on its own batch too, so a
// batch always finishes even when every worker is busy with another caller's batch.
#include <maya/MThreadPool.h>
#include <maya/MThreadUtils.h>

#include "ThreadPool.h"

#include <algorithm>
#include <csignal>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <pthread.h>

class MThreadRootTask {
public:
    struct Task {
        MThreadFunc func;
        void* data;
    };
    std::vector<Task> queued;
    // The batch being joined: tasks claimed so far and tasks not yet finished.
    std::size_t claimed = 0;
    std::size_t unfinished = 0;
    std::condition_variable finished;
};

namespace lidhost {
namespace {

// Every signal held off on this thread for the object's life.
class HeldSignals {
public:
    HeldSignals() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &m_saved);
    }
    ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &m_saved, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t m_saved;
};

class Pool {
public:
    // Never throws: whatever stops a worker from starting (no more threads, no memory) leaves
    // the pool with those it has; every batch still finishes on the joining thread, which is
    // one of the count.
    explicit Pool(unsigned int threads) {
        // Workers start with every signal held off, so that signals reach the application's own
        // threads only (a command's interruption handling lives there); the caller gets its own
        // mask back whatever happens.
        const HeldSignals held;
        try {
            m_workers.reserve(threads > 1 ? threads - 1 : 0);
            for (unsigned int t = 1; t < threads; ++t) m_workers.emplace_back([this] { work(); });
        } catch (...) {
        }
    }

    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& worker : m_workers) worker.join();
    }

    unsigned int size() const { return static_cast<unsigned int>(m_workers.size()) + 1; }

    void executeAndJoin(MThreadRootTask& root) {
        if (root.queued.empty()) return;
        std::unique_lock<std::mutex> lock(m_mutex);
        root.claimed = 0;
        root.unfinished = root.queued.size();
        m_open.push_back(&root);
        lock.unlock();
        // Wake only as many workers as there are tasks beyond the one this thread takes.
        const std::size_t helpers = std::min(root.queued.size() - 1, m_workers.size());
        for (std::size_t h = 0; h < helpers; ++h) m_wake.notify_one();
        lock.lock();
        while (root.claimed < root.queued.size()) runOne(lock, root);
        root.finished.wait(lock, [&root] { return root.unfinished == 0; });
        root.queued.clear();
    }

private:
    // Claims the next task of root, runs it without the lock, and counts it finished.
    void runOne(std::unique_lock<std::mutex>& lock, MThreadRootTask& root) {
        const MThreadRootTask::Task task = root.queued[root.claimed++];
        if (root.claimed == root.queued.size()) m_open.erase(std::find(m_open.begin(), m_open.end(), &root));
        lock.unlock();
        task.func(task.data);
        lock.lock();
        if (--root.unfinished == 0) root.finished.notify_all();
    }

    void work() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || !m_open.empty(); });
            if (m_stopping) return;
            runOne(lock, *m_open.front());
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<MThreadRootTask*> m_open; // batches with unclaimed tasks, oldest first
    std::vector<std::thread> m_workers;
    bool m_stopping = false;
};

struct PoolState {
    std::mutex mutex;
    unsigned int requestedCount = 0;
    bool refused = false;
    int references = 0;
    // Regions running now: the pool is neither rebuilt nor torn down under one.
    int activeRegions = 0;
    // Pools started since the program began: what a plug-in's use of init and release costs.
    long starts = 0;
    long regions = 0;
    std::unique_ptr<Pool> pool;
    // Roots of finished regions, kept with their storage so that a region allocates nothing
    // once the pool has run a few.
    std::vector<std::unique_ptr<MThreadRootTask>> spareRoots;
};

PoolState& state() {
    static PoolState instance;
    return instance;
}

unsigned int effectiveCount(unsigned int requested) {
    if (requested != 0) return requested;
    // Asked once: the C library reads it from the system on every call.
    static const unsigned int hardware = std::thread::hardware_concurrency();
    return hardware == 0 ? 1 : hardware;
}

// Builds the pool afresh at the host's current count unless it already runs at it; only while
// no region runs. Caller holds the state's lock. False when memory ran out (the old pool stays).
bool startAtCurrentCount(PoolState& s) {
    const unsigned int wanted = effectiveCount(s.requestedCount);
    if (s.pool && (s.activeRegions > 0 || s.pool->size() == wanted)) return true;
    s.pool.reset();
    Pool* pool = new (std::nothrow) Pool(wanted);
    if (!pool) return false;
    s.pool.reset(pool);
    ++s.starts;
    return true;
}

// The platform's pool goes when its last reference does; the stand-in does the same, so that
// a plug-in taking and dropping it around every use pays for a start each time, as it would there.
void stopIfUnreferenced(PoolState& s) {
    if (s.references == 0 && s.activeRegions == 0) s.pool.reset();
}

Pool* activePool() {
    PoolState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.references > 0 ? s.pool.get() : nullptr;
}

std::unique_ptr<MThreadRootTask> takeRoot() {
    PoolState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.spareRoots.empty()) return std::unique_ptr<MThreadRootTask>(new MThreadRootTask());
    std::unique_ptr<MThreadRootTask> root = std::move(s.spareRoots.back());
    s.spareRoots.pop_back();
    return root;
}

void giveRoot(std::unique_ptr<MThreadRootTask> root) {
    PoolState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    root->queued.clear();
    s.spareRoots.push_back(std::move(root));
}

} // namespace

void setThreadCount(unsigned int count) {
    PoolState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.requestedCount = count;
}

unsigned int threadCount() {
    PoolState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return effectiveCount(s.requestedCount);
}

void setThreadPoolRefused(bool refused) {
    PoolState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.refused = refused;
}

int threadPoolReferences() {
    PoolState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.references;
}

long threadPoolStarts() {
    PoolState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.starts;
}

long threadPoolRegions() {
    PoolState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.regions;
}

} // namespace lidhost

MStatus MThreadPool::init() {
    lidhost::PoolState& s = lidhost::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.refused) return MStatus::kFailure;
    if (!lidhost::startAtCurrentCount(s)) return MStatus::kInsufficientMemory;
    ++s.references;
    return MStatus::kSuccess;
}

void MThreadPool::release() {
    lidhost::PoolState& s = lidhost::state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.references > 0) --s.references;
    lidhost::stopIfUnreferenced(s);
}

MStatus MThreadPool::newParallelRegion(MThreadCallbackFunc func, void* data) {
    lidhost::PoolState& s = lidhost::state();
    lidhost::Pool* pool = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.references == 0 || !s.pool || !func) return MStatus::kFailure;
        // A new thread count applies between regions; a pool that cannot be rebuilt keeps its size.
        lidhost::startAtCurrentCount(s);
        ++s.activeRegions;
        ++s.regions;
        pool = s.pool.get();
    }
    std::unique_ptr<MThreadRootTask> root = lidhost::takeRoot();
    func(data, root.get());
    // Tasks queued after the last join still belong to the region.
    pool->executeAndJoin(*root);
    lidhost::giveRoot(std::move(root));
    std::lock_guard<std::mutex> lock(s.mutex);
    --s.activeRegions;
    lidhost::stopIfUnreferenced(s);
    return MStatus::kSuccess;
}

MStatus MThreadPool::createTask(MThreadFunc func, void* data, MThreadRootTask* root) {
    if (!lidhost::activePool()) return MStatus::kFailure;
    if (!func || !root) return MStatus::kInvalidParameter;
    root->queued.push_back(MThreadRootTask::Task{func, data});
    return MStatus::kSuccess;
}

MStatus MThreadPool::executeAndJoin(MThreadRootTask* root) {
    lidhost::Pool* pool = lidhost::activePool();
    if (!pool) return MStatus::kFailure;
    if (!root) return MStatus::kInvalidParameter;
    pool->executeAndJoin(*root);
    return MStatus::kSuccess;
}

int MThreadUtils::getNumThreads() { return static_cast<int>(lidhost::threadCount()); }

int MThreadUtils::getCacheLineSize() { return 64; }
