#include "node/ParallelRanges.h"

#include <maya/MStatus.h>
#include <maya/MThreadUtils.h>

namespace {

// Work units per range, from the deform benchmark's small workloads: handing ranges to the
// pool costs tens of microseconds when its threads must wake (about 10 while they still look
// for work, shortly after a region), so ranges start to pay at about 3,000 moving vertices; a
// still pass, bound by memory, gains little at any size.
const unsigned int kUnitsPerRange = 32768;
// Several ranges per thread even out threads that are slowed by other work.
const unsigned int kRangesPerThread = 4;

} // namespace

ParallelRanges::ParallelRanges() : m_tasks(), m_function(NULL), m_context(NULL), m_regionRan(false) {}

unsigned int ParallelRanges::plan(unsigned int count, double units) {
    unsigned int ranges = static_cast<unsigned int>(units / kUnitsPerRange);
    const int threads = MThreadUtils::getNumThreads();
    const unsigned int most = threads > 1 ? static_cast<unsigned int>(threads) * kRangesPerThread : 1;
    if (ranges > most) {
        ranges = most;
    }
    if (ranges > count) {
        ranges = count;
    }
    if (ranges < 1) {
        ranges = 1;
    }
    // resize keeps the storage from pass to pass. The first count % ranges ranges take one more.
    m_tasks.resize(ranges);
    const unsigned int size = count / ranges, larger = count % ranges;
    unsigned int begin = 0;
    for (unsigned int r = 0; r < ranges; ++r) {
        Task& task = m_tasks[r];
        task.owner = this;
        task.range = r;
        task.begin = begin;
        begin += size + (r < larger ? 1 : 0);
        task.end = begin;
        task.queued = false;
    }
    return ranges;
}

MThreadRetVal ParallelRanges::runTask(void* data) {
    Task* task = static_cast<Task*>(data);
    task->owner->m_function(task->owner->m_context, task->range, task->begin, task->end);
    return MThreadRetVal();
}

void ParallelRanges::queueTasks(void* data, MThreadRootTask* root) {
    ParallelRanges* self = static_cast<ParallelRanges*>(data);
    self->m_regionRan = true;
    for (unsigned int r = 0; r < self->m_tasks.size(); ++r) {
        Task& task = self->m_tasks[r];
        task.queued = MThreadPool::createTask(runTask, &task, root) == MStatus::kSuccess;
    }
    MThreadPool::executeAndJoin(root);
    // A range the pool would not take runs here.
    for (unsigned int r = 0; r < self->m_tasks.size(); ++r) {
        if (!self->m_tasks[r].queued) {
            runTask(&self->m_tasks[r]);
        }
    }
}

void ParallelRanges::runSerially() {
    for (unsigned int r = 0; r < m_tasks.size(); ++r) {
        runTask(&m_tasks[r]);
    }
}

void ParallelRanges::run(RangeFunction function, void* context) {
    m_function = function;
    m_context = context;
    if (m_tasks.size() <= 1) {
        runSerially();
        return;
    }
    // The module holds the pool from load to unload; without it (refused at load) the same
    // ranges run here, one after another.
    m_regionRan = false;
    if (MThreadPool::newParallelRegion(queueTasks, this) != MStatus::kSuccess && !m_regionRan) {
        runSerially();
    }
}
