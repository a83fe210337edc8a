#ifndef LIDMORPH_NODE_PAINTEDWEIGHTS_H
#define LIDMORPH_NODE_PAINTEDWEIGHTS_H

// The deformer's painted weights (weightList[geometry].weights), read once per pass so that the
// lanes never look a weight up through the host.

#include <vector>

#include <maya/MDataBlock.h>

// The weights of geometry multiIndex by vertex id, for ids below idBound (the largest visited id
// + 1: no other is ever read), 1 where a vertex has none. Returns false, leaving byId alone,
// when the geometry's weightList element holds no weight: then nothing is painted.
bool readPaintedWeights(MDataBlock& block, unsigned int multiIndex, int idBound, std::vector<float>& byId);

#endif
