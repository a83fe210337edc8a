// The host's thread pool on std::thread: a fixed set of workers that take tasks from the
// batches being joined. The thread calling executeAndJoin works on its own batch too, so a
// batch always finishes even when every worker is busy with another caller's batch.
#include <maya/MThreadPool.h>
#include <maya/MThreadUtils.h>

#include "ThreadPool.h"

#include <algorithm>
#include <csignal>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <pthread.h>
#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

class MThreadRootTask {
public:
    struct Task {
        MThreadFunc func;
        void* data;
    };
    std::vector<Task> queued;
    // The batch being joined: the next task to claim, tasks not yet finished, workers taking
    // tasks from it now (the root is not reused while one is), and whether the joining thread
    // sleeps until the tasks have finished.
    std::atomic<std::size_t> next{0};
    std::atomic<std::uint32_t> unfinished{0};
    std::atomic<std::uint32_t> attached{0};
    std::atomic<bool> joinerAsleep{false};
};

namespace lidhost {
namespace {

// How long a worker that found nothing to do, and a joining thread whose batch others still
// run, look again before they sleep: long enough to span the serial work between two regions
// of a pass on a large mesh, short enough that an idle host is idle a moment after its last
// region. Each sleeper is woken by one system call that wakes them all.
const std::chrono::microseconds kWorkerSpin(300);
const std::chrono::microseconds kJoinSpin(300);

inline void relaxCpu() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// True once done() holds; false when the bound passed first.
template <class Done> bool spinUntil(Done done, std::chrono::microseconds bound) {
    const std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + bound;
    for (unsigned int i = 1;; ++i) {
        if (done()) return true;
        relaxCpu();
        if ((i & 63u) == 0 && std::chrono::steady_clock::now() >= deadline) return done();
    }
}

// Sleeps while word holds value (or until woken; callers check again), and wakes every sleeper
// on a word with one call: the system's futex on Linux, a short nap elsewhere.
void sleepWhileHolds(std::atomic<std::uint32_t>& word, std::uint32_t value) {
#if defined(__linux__)
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
#else
    if (word.load(std::memory_order_acquire) == value) std::this_thread::sleep_for(std::chrono::microseconds(50));
#endif
}

void wakeAll(std::atomic<std::uint32_t>& word) {
#if defined(__linux__)
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
#else
    (void)word;
#endif
}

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
            m_posted.fetch_add(1);
        }
        wakeAll(m_posted);
        for (std::thread& worker : m_workers) worker.join();
    }

    unsigned int size() const { return static_cast<unsigned int>(m_workers.size()) + 1; }

    void executeAndJoin(MThreadRootTask& root) {
        if (root.queued.empty()) return;
        std::unique_lock<std::mutex> lock(m_mutex);
        root.next.store(0);
        root.unfinished.store(static_cast<std::uint32_t>(root.queued.size()));
        root.attached.store(0);
        root.joinerAsleep.store(false);
        // Without memory to list it, the batch runs on this thread alone.
        try {
            m_open.push_back(&root);
        } catch (const std::bad_alloc&) {
            lock.unlock();
            drain(root);
            root.queued.clear();
            return;
        }
        m_posted.fetch_add(1);
        lock.unlock();
        // Workers that still look for work see the post; those asleep wake together.
        if (m_asleep.load() > 0) wakeAll(m_posted);
        drain(root);
        lock.lock();
        close(root);
        lock.unlock();
        join(root);
        root.queued.clear();
    }

private:
    // Claims root's tasks one by one, without the lock, until none is left.
    static void drain(MThreadRootTask& root) {
        const std::size_t count = root.queued.size();
        for (std::size_t t = root.next.fetch_add(1); t < count; t = root.next.fetch_add(1)) {
            root.queued[t].func(root.queued[t].data);
            if (root.unfinished.fetch_sub(1) == 1 && root.joinerAsleep.load()) wakeAll(root.unfinished);
        }
    }

    // Takes root off the open batches, if it is still there. Caller holds the lock.
    void close(MThreadRootTask& root) {
        const auto at = std::find(m_open.begin(), m_open.end(), &root);
        if (at != m_open.end()) m_open.erase(at);
    }

    // Waits until every task of root has finished (a moment looking, then asleep), and until no
    // worker is still attached to it, so that the root can be used again.
    static void join(MThreadRootTask& root) {
        const auto finished = [&root] { return root.unfinished.load(std::memory_order_acquire) == 0; };
        if (!spinUntil(finished, kJoinSpin)) {
            root.joinerAsleep.store(true);
            std::uint32_t left;
            while ((left = root.unfinished.load(std::memory_order_acquire)) != 0)
                sleepWhileHolds(root.unfinished, left);
        }
        // An attached worker only has its last claim to fail.
        const auto detached = [&root] { return root.attached.load(std::memory_order_acquire) == 0; };
        while (!spinUntil(detached, kJoinSpin)) std::this_thread::yield();
    }

    void work() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (m_stopping) return;
            if (!m_open.empty()) {
                MThreadRootTask& root = *m_open.front();
                root.attached.fetch_add(1);
                lock.unlock();
                drain(root);
                lock.lock();
                close(root);
                root.attached.fetch_sub(1, std::memory_order_release);
                continue;
            }
            // Read under the lock: a batch posted after it changes the word.
            const std::uint32_t seen = m_posted.load(std::memory_order_relaxed);
            lock.unlock();
            const auto posted = [this, seen] { return m_posted.load(std::memory_order_acquire) != seen; };
            if (!spinUntil(posted, kWorkerSpin)) {
                m_asleep.fetch_add(1);
                while (m_posted.load(std::memory_order_acquire) == seen) sleepWhileHolds(m_posted, seen);
                m_asleep.fetch_sub(1);
            }
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::vector<MThreadRootTask*> m_open; // batches with unclaimed tasks, oldest first
    std::vector<std::thread> m_workers;
    bool m_stopping = false;
    // Changes with every batch posted (and at the end): what idle workers watch and sleep on.
    std::atomic<std::uint32_t> m_posted{0};
    std::atomic<int> m_asleep{0};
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

// UNSETTLED in the class reference, taken here: the pool is the application's, which keeps a
// reference of its own for as long as it runs; release drops the plug-in's reference only, so
// the plug-ins' last release leaves the pool's threads (asleep) for the next user. Flip this to
// model a pool that goes with the last plug-in's reference.
const bool kHostKeepsItsOwnReference = true;

void stopIfUnreferenced(PoolState& s) {
    if (!kHostKeepsItsOwnReference && s.references == 0 && s.activeRegions == 0) s.pool.reset();
}

Pool* activePool() {
    PoolState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.references > 0 ? s.pool.get() : nullptr;
}

bool referenced() {
    PoolState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.references > 0;
}

std::unique_ptr<MThreadRootTask> takeRoot() {
    PoolState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.spareRoots.empty()) return std::unique_ptr<MThreadRootTask>(new (std::nothrow) MThreadRootTask());
    std::unique_ptr<MThreadRootTask> root = std::move(s.spareRoots.back());
    s.spareRoots.pop_back();
    return root;
}

void giveRoot(std::unique_ptr<MThreadRootTask> root) {
    PoolState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    root->queued.clear();
    // A root that cannot be kept goes.
    try {
        s.spareRoots.push_back(std::move(root));
    } catch (const std::bad_alloc&) {
    }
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
    // No thread starts here (the class reference says so): the first region starts them.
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
        if (s.references == 0 || !func) return MStatus::kFailure;
        // The first region starts the threads. A new thread count applies between regions; a
        // pool that cannot be rebuilt keeps its size, and none at all runs no region.
        if (!lidhost::startAtCurrentCount(s) && !s.pool) return MStatus::kInsufficientMemory;
        ++s.activeRegions;
        ++s.regions;
        pool = s.pool.get();
    }
    std::unique_ptr<MThreadRootTask> root = lidhost::takeRoot();
    if (!root) {
        std::lock_guard<std::mutex> lock(s.mutex);
        --s.activeRegions;
        return MStatus::kInsufficientMemory;
    }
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
    // Without init, nothing may use the pool; with it, the threads may not have started yet.
    if (!lidhost::referenced()) return MStatus::kFailure;
    if (!func || !root) return MStatus::kInvalidParameter;
    // The API never throws: a task that cannot be queued is refused.
    try {
        root->queued.push_back(MThreadRootTask::Task{func, data});
    } catch (const std::bad_alloc&) {
        return MStatus::kInsufficientMemory;
    }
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
