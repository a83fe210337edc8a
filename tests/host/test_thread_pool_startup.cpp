// The host's thread pool when memory runs out while it starts: every allocation of the
// start-up in turn fails, and each time the caller gets a status (no exception, no
// termination), its own signal mask back, and a pool that works or none.
#include <gtest/gtest.h>

#include <maya/MThreadPool.h>

#include "Driver.h"
#include "support/Module.h"
#include "ThreadPool.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <new>

#include <pthread.h>

namespace {

// Armed on one thread only: the allocation of that number on it throws.
thread_local long t_failAt = 0;
thread_local long t_allocations = 0;

} // namespace

// The whole family that plain and nothrow new and delete go through, so that every block is
// allocated and freed by the same pair (the address sanitizer checks that they match). Out of
// line, so that the compiler does not take free() for a mismatch with new.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (t_failAt > 0 && ++t_allocations == t_failAt) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) { return ::operator new(size); }
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept {
    return ::operator new(size, nothrow);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

namespace driver = lidhost::driver;

std::atomic<int> g_runs{0};
int g_queued = 0;

MThreadRetVal count(void*) {
    g_runs.fetch_add(1);
    return MThreadRetVal();
}

// A task the pool could not queue (no memory) is refused, not thrown.
void queueMany(void*, MThreadRootTask* root) {
    for (int i = 0; i < 64; ++i) g_queued += MThreadPool::createTask(count, nullptr, root) == MStatus::kSuccess;
    MThreadPool::executeAndJoin(root);
}

bool sameMask(const sigset_t& a, const sigset_t& b) {
    for (int s = 1; s < NSIG; ++s) {
        if (sigismember(&a, s) != sigismember(&b, s)) return false;
    }
    return true;
}

TEST(ThreadPoolStartup, AnAllocationThatFailsLeavesAStatusTheCallersSignalsAndAPoolThatWorks) {
    testing_support::unloadModuleIfLoaded(); // the module would hold a reference on the pool
    sigset_t before;
    sigemptyset(&before);
    sigaddset(&before, SIGUSR1); // the caller's own choice, which the pool must give back
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    // Past the last allocation of the start-up, nothing fails.
    for (long failAt = 1; failAt <= 12; ++failAt) {
        SCOPED_TRACE("allocation " + std::to_string(failAt) + " fails");
        // A pool of one thread first, so that the next region starts workers again.
        driver::setThreadCount(1);
        ASSERT_EQ(MThreadPool::init(), MStatus::kSuccess);
        ASSERT_EQ(MThreadPool::newParallelRegion(queueMany, nullptr), MStatus::kSuccess);
        MThreadPool::release();
        driver::setThreadCount(4);

        // init starts no thread; the first region does, and runs what it could queue.
        MStatus status, region;
        bool threw = false;
        g_runs = 0;
        g_queued = 0;
        t_allocations = 0;
        t_failAt = failAt;
        try {
            status = MThreadPool::init();
            if (status == MStatus::kSuccess) region = MThreadPool::newParallelRegion(queueMany, nullptr);
        } catch (...) {
            threw = true;
        }
        t_failAt = 0;
        sigset_t after;
        pthread_sigmask(SIG_BLOCK, nullptr, &after);

        EXPECT_FALSE(threw);
        EXPECT_TRUE(sameMask(before, after));
        if (threw) {
            continue;
        } else if (status == MStatus::kSuccess) {
            if (region == MStatus::kSuccess) {
                EXPECT_EQ(g_runs.load(), g_queued);
            } else {
                EXPECT_EQ(region, MStatus::kInsufficientMemory);
                EXPECT_EQ(g_runs.load(), 0);
            }
            g_runs = 0;
            EXPECT_EQ(MThreadPool::newParallelRegion(queueMany, nullptr), MStatus::kSuccess);
            EXPECT_EQ(g_runs.load(), 64);
            MThreadPool::release();
        } else {
            EXPECT_EQ(status, MStatus::kInsufficientMemory);
        }
        EXPECT_EQ(lidhost::threadPoolReferences(), 0);
    }
    sigset_t none;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, nullptr);
    driver::setThreadCount(0);
}

} // namespace
