#ifndef LIDMORPH_SHAPING_PAINTEDWEIGHTS_H
#define LIDMORPH_SHAPING_PAINTEDWEIGHTS_H

// The deformed geometry's painted weights, as a block of the pass takes them.

// What a block's painted weights ask of it: what an unpainted block does (every weight exactly
// 1), nothing at all (every weight 0: its points stay as they came), or a weight per lane.
enum BlockPaint { kBlockUnpainted, kBlockStill, kBlockPainted };

// The weights of the block's vertices, ids[0, count), widened into painted[0, count) from the
// weights by vertex id (consecutive: the ids run ids[0], ids[0] + 1, ...). An id beyond the
// weights, or below 0, reads as 1.
BlockPaint loadBlockPaint(const float* weightsById, int weightCount, const int* ids, bool consecutive,
                          unsigned int count, double* painted);

#endif
