/*
 * Measures the largest change over a set of points by running one shared task over planned ranges
 * and folding the per-range results on the calling thread.
 */
#include "node/RangedMeasure.h"

#include "shaping/DisplacementMeasure.h"

namespace {

// Shared by all ranges and only read, except through maxima, where each range writes its own slot,
// so no lock is needed.
struct MeasureTask {
    const LaneKernels* kernels;
    MeshPoints target;
    MMatrix inverseFrame;
    const MPoint* points;
    const int* ids;
    double* maxima; // one per range
};

void measureTask(void* context, unsigned int range, unsigned int begin, unsigned int end) {
    const MeasureTask& task = *static_cast<const MeasureTask*>(context);
    task.maxima[range] =
        maxSweepChange(*task.kernels, task.target, task.inverseFrame, task.points, task.ids, begin, end);
}

} // namespace

double measureInRanges(ParallelRanges& ranges, std::vector<double>& maxima, const LaneKernels& kernels,
                       const MeshPoints& target, const MMatrix& inverseFrame, const MPoint* points, const int* ids,
                       unsigned int count) {
    // One work unit per point, since there is one target. At least one range comes back, so
    // maxima[0] exists even for a count of 0.
    const unsigned int rangeCount = ranges.plan(count, count);
    maxima.resize(rangeCount);
    // Can live on the stack: run returns after the last range has finished.
    MeasureTask task;
    task.kernels = &kernels;
    task.target = target;
    task.inverseFrame = inverseFrame;
    task.points = count > 0 ? points : NULL;
    task.ids = count > 0 ? ids : NULL;
    task.maxima = &maxima[0];
    ranges.run(measureTask, &task);
    // In range order, with the walk's strict comparison: the same value a single walk finds.
    double maximum = kNothingMoves;
    for (unsigned int r = 0; r < rangeCount; ++r) {
        maximum = largerSweepChange(maximum, maxima[r]);
    }
    return maximum;
}
