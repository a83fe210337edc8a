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
    // The batch being joined: its number (high half) and the next task to claim (low half),
    // claimed together so that a worker late from an earlier batch on this root claims nothing
    // of a later one; tasks not yet finished; whether the joining thread sleeps until they are.
    std::atomic<std::uint64_t> claims{0};
    std::atomic<std::uint32_t> unfinished{0};
    std::atomic<bool> joinerAsleep{false};
    MThreadRootTask* spare = nullptr; // the next unused root, while this one is unused
};

namespace lidhost {
namespace {

// How long a worker that found nothing to do, and a joining thread whose batch others still
// run, look again before they sleep: long enough to span the serial work between two regions
// of a pass on a large mesh, short enough that an idle host is idle a moment after its last
// region. Each sleeper is woken by one system call that wakes them all. A worker looks for a
// millisecond: between two passes on 100,000 vertices the host works about 0.3 ms on one
// thread (positions out and in, its own evaluation), and a worker that fell asleep there
// costs the next region tens of microseconds to wake on a virtual machine, where waking a
// sleeping core is dear. The joining thread waits only for its batch's last tasks.
const std::chrono::microseconds kWorkerSpin(1000);
const std::chrono::microseconds kJoinSpin(300);

// About 20 microseconds of pauses.
const unsigned int kSpinsBeforeYielding = 1024;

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
        if ((i & 63u) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) return done();
            // Past the first moments, the core goes to whatever else waits for it: on a
            // machine with more threads than cores the work this one waits for may be that.
            if (i >= kSpinsBeforeYielding) std::this_thread::yield();
        }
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
        const std::uint32_t batch = ++m_batches;
        const std::size_t count = root.queued.size();
        root.claims.store(static_cast<std::uint64_t>(batch) << 32);
        root.unfinished.store(static_cast<std::uint32_t>(count));
        root.joinerAsleep.store(false);
        // Without memory to list it, the batch runs on this thread alone.
        try {
            m_open.push_back(&root);
        } catch (const std::bad_alloc&) {
            lock.unlock();
            drain(root, batch, count);
            root.queued.clear();
            return;
        }
        m_posted.fetch_add(1);
        lock.unlock();
        // Workers that still look for work see the post; those asleep wake together.
        if (m_asleep.load() > 0) wakeAll(m_posted);
        drain(root, batch, count);
        lock.lock();
        close(root);
        lock.unlock();
        join(root);
        root.queued.clear();
    }

private:
    // Claims batch's tasks of root one by one, without the lock, until none is left (or root
    // holds another batch already).
    static void drain(MThreadRootTask& root, std::uint32_t batch, std::size_t count) {
        std::uint64_t claims = root.claims.load(std::memory_order_acquire);
        for (;;) {
            const std::size_t task = static_cast<std::size_t>(claims & 0xffffffffu);
            if (static_cast<std::uint32_t>(claims >> 32) != batch || task >= count) return;
            if (!root.claims.compare_exchange_weak(claims, claims + 1, std::memory_order_acq_rel)) continue;
            root.queued[task].func(root.queued[task].data);
            if (root.unfinished.fetch_sub(1) == 1 && root.joinerAsleep.load()) wakeAll(root.unfinished);
            claims = root.claims.load(std::memory_order_acquire);
        }
    }

    // Takes root off the open batches, if it is still there. Caller holds the lock.
    void close(MThreadRootTask& root) {
        const auto at = std::find(m_open.begin(), m_open.end(), &root);
        if (at != m_open.end()) m_open.erase(at);
    }

    // Waits until every task of root has finished: a moment looking, then asleep.
    static void join(MThreadRootTask& root) {
        const auto finished = [&root] { return root.unfinished.load(std::memory_order_acquire) == 0; };
        if (spinUntil(finished, kJoinSpin)) return;
        root.joinerAsleep.store(true);
        std::uint32_t left;
        while ((left = root.unfinished.load(std::memory_order_acquire)) != 0) sleepWhileHolds(root.unfinished, left);
    }

    void work() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (m_stopping) return;
            if (!m_open.empty()) {
                // The batch and its size as posted: read under the lock that posted them.
                MThreadRootTask& root = *m_open.front();
                const std::uint32_t batch = static_cast<std::uint32_t>(root.claims.load() >> 32);
                const std::size_t count = root.queued.size();
                lock.unlock();
                drain(root, batch, count);
                lock.lock();
                close(root);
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
    std::uint32_t m_batches = 0; // batches posted, under the lock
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
    // Roots of finished regions, linked through their spare pointers and kept with their
    // storage, so that a region allocates nothing once the pool has run a few.
    MThreadRootTask* spareRoots = nullptr;

    // The workers go first, then the roots they may have looked at.
    ~PoolState() {
        pool.reset();
        while (MThreadRootTask* root = spareRoots) {
            spareRoots = root->spare;
            delete root;
        }
    }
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

MThreadRootTask* takeRoot() {
    PoolState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    MThreadRootTask* root = s.spareRoots;
    if (!root) return new (std::nothrow) MThreadRootTask();
    s.spareRoots = root->spare;
    root->spare = nullptr;
    return root;
}

// Kept without allocating: a root is never freed while the pool runs, since a worker late from
// its last batch may still look at it.
void giveRoot(MThreadRootTask* root) {
    PoolState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    root->queued.clear();
    root->spare = s.spareRoots;
    s.spareRoots = root;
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
    MThreadRootTask* root = lidhost::takeRoot();
    if (!root) {
        std::lock_guard<std::mutex> lock(s.mutex);
        --s.activeRegions;
        return MStatus::kInsufficientMemory;
    }
    func(data, root);
    // Tasks queued after the last join still belong to the region.
    pool->executeAndJoin(*root);
    lidhost::giveRoot(root);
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
