// The host's thread pool: references, regions, batches, the thread count and refusal.
#include <gtest/gtest.h>

#include <maya/MThreadPool.h>
#include <maya/MThreadUtils.h>

#include "Driver.h"
#include "support/Module.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include <pthread.h>

namespace driver = lidhost::driver;

namespace {

// Tasks on several threads share one Counter, so the total is atomic, while the slots need no lock
// as long as no two tasks have the same index.
struct Counter {
    std::atomic<int> runs{0};
    std::vector<int> hits; // one slot per task, written by that task only
};

// The data pointer of one task. It points into its Region, which must stay in place until the
// parallel region has returned.
struct Slot {
    Counter* counter;
    int index;
};

MThreadRetVal countTask(void* data) {
    Slot* slot = static_cast<Slot*>(data);
    slot->counter->hits[slot->index] += 1;
    slot->counter->runs.fetch_add(1);
    return MThreadRetVal();
}

// The input and the results of one parallel region, handed to queueBatches as its untyped data
// pointer.
struct Region {
    Counter counter;
    std::vector<Slot> slots;
    int batches = 1;
    bool joinLastBatch = true;
    // Overwritten by each createTask, so it tells of the last one only, and keeps its default when
    // there are no tasks.
    MStatus createStatus;
};

// Queues every slot in `batches` batches; the last one is left for the region to join when
// joinLastBatch is false.
void queueBatches(void* data, MThreadRootTask* root) {
    Region* region = static_cast<Region*>(data);
    // The task count must be a multiple of batches, or the remainder is never queued: 600 in 3
    // gives 200 each, but 10 in 3 would queue only 9.
    const int perBatch = static_cast<int>(region->slots.size()) / region->batches;
    for (int b = 0; b < region->batches; ++b) {
        for (int i = b * perBatch; i < (b + 1) * perBatch; ++i) {
            region->createStatus = MThreadPool::createTask(countTask, &region->slots[i], root);
        }
        // With two batches and joinLastBatch false, batch 0 is joined here and batch 1 is left
        // queued when this function returns.
        if (b + 1 < region->batches || region->joinLastBatch) MThreadPool::executeAndJoin(root);
    }
}

// Call it once for each Region: hits are reset but slots are appended. The slots keep the address
// of region.counter, so the Region must not be copied or moved afterwards.
void prepare(Region& region, int tasks, int batches, bool joinLast) {
    region.counter.hits.assign(tasks, 0);
    for (int i = 0; i < tasks; ++i) region.slots.push_back(Slot{&region.counter, i});
    region.batches = batches;
    region.joinLastBatch = joinLast;
}

class ThreadPoolTest : public ::testing::Test {
protected:
    // The pool alone: a module loaded by an earlier test would hold a reference on it.
    void SetUp() override { testing_support::unloadModuleIfLoaded(); }
    // Both settings belong to the host and outlast a test; a count of 0 goes back to the
    // hardware's own.
    void TearDown() override {
        driver::setThreadPoolRefused(false);
        driver::setThreadCount(0);
    }
};

TEST_F(ThreadPoolTest, EveryTaskRunsOnceInEveryBatchShape) {
    struct Case {
        unsigned int threads;
        int tasks, batches;
        bool joinLast;
    };
    // These cover a single thread, one and several joined batches, a last batch of 45 left for the
    // region to join, and a region that queues nothing.
    const Case cases[] = {{1, 10, 1, true}, {4, 1000, 1, true}, {8, 600, 3, true}, {3, 90, 2, false}, {2, 0, 1, true}};
    for (const Case& c : cases) {
        driver::setThreadCount(c.threads);
        ASSERT_EQ(MThreadPool::init(), MStatus::kSuccess);
        Region region;
        prepare(region, c.tasks, c.batches, c.joinLast);
        EXPECT_EQ(MThreadPool::newParallelRegion(queueBatches, &region), MStatus::kSuccess);
        MThreadPool::release();
        // Read once newParallelRegion has returned, by which time an unjoined last batch must have
        // run too.
        EXPECT_EQ(region.counter.runs.load(), c.tasks) << c.threads << " threads";
        // The total alone would miss one task run twice while another was skipped.
        for (int hit : region.counter.hits) EXPECT_EQ(hit, 1);
        if (c.tasks > 0) {
            EXPECT_EQ(region.createStatus, MStatus::kSuccess);
        }
    }
}

TEST_F(ThreadPoolTest, UnusableWithoutAReferenceAndWhenRefused) {
    ASSERT_GT(driver::threadCount(), 0u);
    Region region;
    prepare(region, 4, 1, true);
    // No init came before this, so the region is refused and queueBatches is never called, which
    // the zero count below confirms.
    EXPECT_EQ(MThreadPool::newParallelRegion(queueBatches, &region), MStatus::kFailure);
    EXPECT_EQ(region.counter.runs.load(), 0);
    EXPECT_EQ(MThreadPool::executeAndJoin(nullptr), MStatus::kFailure);

    driver::setThreadPoolRefused(true);
    // A refused init is not paired with a release; the one release below belongs to the init that
    // succeeds.
    EXPECT_EQ(MThreadPool::init(), MStatus::kFailure);
    driver::setThreadPoolRefused(false);
    ASSERT_EQ(MThreadPool::init(), MStatus::kSuccess);
    // The null root is what is refused here, even with a reference held; null data alone is
    // acceptable.
    EXPECT_EQ(MThreadPool::createTask(countTask, nullptr, nullptr), MStatus::kInvalidParameter);
    MThreadPool::release();
}

TEST_F(ThreadPoolTest, ThreadCountComesFromTheHost) {
    driver::setThreadCount(3);
    EXPECT_EQ(MThreadUtils::getNumThreads(), 3);
    driver::setThreadCount(0);
    // The standard lets hardware_concurrency return 0 when the number is unknown, and the host
    // must then report one thread.
    const unsigned int hardware = std::thread::hardware_concurrency();
    EXPECT_EQ(MThreadUtils::getNumThreads(), static_cast<int>(hardware == 0 ? 1 : hardware));
    EXPECT_EQ(MThreadUtils::getCacheLineSize(), 64);
}

// Both callers share the one reference taken here. Each has its own Region, and the differing
// batch counts (250 and 100 tasks a batch) make their joins interleave differently.
TEST_F(ThreadPoolTest, RegionsOfTwoCallersRunAtOnce) {
    driver::setThreadCount(4);
    ASSERT_EQ(MThreadPool::init(), MStatus::kSuccess);
    Region a, b;
    prepare(a, 500, 2, true);
    prepare(b, 500, 5, true);
    std::thread first([&a] { MThreadPool::newParallelRegion(queueBatches, &a); });
    std::thread second([&b] { MThreadPool::newParallelRegion(queueBatches, &b); });
    first.join();
    second.join();
    MThreadPool::release();
    EXPECT_EQ(a.counter.runs.load(), 500);
    EXPECT_EQ(b.counter.runs.load(), 500);
}

} // namespace

namespace {

struct SignalProbe {
    std::thread::id caller;
    std::atomic<int> onWorkers{0}, blockedOnWorkers{0};
};

// The calling thread may run tasks as well; its mask is its own affair, so only tasks on other
// threads are counted.
MThreadRetVal probeSignals(void* data) {
    SignalProbe* probe = static_cast<SignalProbe*>(data);
    if (std::this_thread::get_id() != probe->caller) {
        sigset_t mask;
        // With a null set nothing is changed: the call only reads this thread's mask.
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        probe->onWorkers.fetch_add(1);
        if (sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1) probe->blockedOnWorkers.fetch_add(1);
    }
    // Long enough that the workers take some of the tasks.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return MThreadRetVal();
}

void queueProbes(void* data, MThreadRootTask* root) {
    for (int i = 0; i < 32; ++i) MThreadPool::createTask(probeSignals, data, root);
    MThreadPool::executeAndJoin(root);
}

// A command's interruption handling runs on its own threads; the pool's must never take a signal.
TEST_F(ThreadPoolTest, WorkersHoldSignalsOff) {
    driver::setThreadCount(4);
    ASSERT_EQ(MThreadPool::init(), MStatus::kSuccess);
    SignalProbe probe;
    probe.caller = std::this_thread::get_id();
    MThreadPool::newParallelRegion(queueProbes, &probe);
    MThreadPool::release();
    // Without this the comparison below would hold as 0 == 0 if the caller had run every task
    // itself.
    EXPECT_GT(probe.onWorkers.load(), 0);
    EXPECT_EQ(probe.blockedOnWorkers.load(), probe.onWorkers.load());
}

} // namespace
