#ifndef LIDMORPH_NODE_PARALLELRANGES_H
#define LIDMORPH_NODE_PARALLELRANGES_H

// Splits [0, count) into contiguous ranges and runs a function on each: on the host's thread
// pool when the work pays for it, serially on the calling thread otherwise, or when the pool
// cannot be had. The pool's reference is the module's, taken as it loads. The functions run
// here give every item a result that does not depend on the
// ranges, so the outcome is the same for every thread count.

#include <vector>

#include <maya/MThreadPool.h>

typedef void (*RangeFunction)(void* context, unsigned int range, unsigned int begin, unsigned int end);

class ParallelRanges {
public:
    ParallelRanges();

    // Plans the ranges for count items costing `units` work units in all (one unit: about a
    // still vertex's test against one target). Returns the number of ranges, at least 1.
    unsigned int plan(unsigned int count, double units);
    unsigned int rangeCount() const { return static_cast<unsigned int>(m_tasks.size()); }

    // Runs function on every planned range and returns when all have finished.
    void run(RangeFunction function, void* context);

private:
    struct Task {
        ParallelRanges* owner;
        unsigned int range, begin, end;
        bool queued;
    };
    static MThreadRetVal runTask(void* data);
    static void queueTasks(void* data, MThreadRootTask* root);
    void runSerially();

    std::vector<Task> m_tasks;
    RangeFunction m_function;
    void* m_context;
    bool m_regionRan;
};

#endif
