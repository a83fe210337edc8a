#ifndef LIDMORPH_NODE_PAINTEDWEIGHTS_H
#define LIDMORPH_NODE_PAINTEDWEIGHTS_H

// The deformer's painted weights (weightList[geometry].weights) by vertex id, read through the
// data block once and kept per geometry from pass to pass, so that the lanes never look a
// weight up through the host and a pass whose weights did not change reads none. A geometry's
// map is read again when the host says its element or the whole list changed (a plug of them
// dirtied), or when the pass visits other vertices than the map was read for. A kept map is
// never written once made: passes at once share it, and a new one replaces it, the old one
// going with the last pass that uses it.

#include <map>
#include <vector>

#include <maya/MDataBlock.h>
#include <maya/MPlug.h>

#include "node/WorkLock.h"

struct KeptWeightMap;

class PaintedWeights {
public:
    PaintedWeights();
    // No pass may be using a map.
    ~PaintedWeights();

    // A plug of the node was dirtied: forgets every map it may have changed.
    void plugDirtied(const MPlug& plug);

    // One pass's map of geometry multiIndex, given back when the use goes.
    class Use {
    public:
        // idBound: the largest visited vertex id + 1 (no other weight is ever read); visited:
        // how many vertices the pass visits.
        Use(PaintedWeights& weights, MDataBlock& block, unsigned int multiIndex, int idBound, unsigned int visited);
        ~Use();
        // By vertex id, for ids below count(), 1 where a vertex has none; NULL (and a count of
        // 0) when the geometry's element holds no weight: then nothing is painted.
        const float* byId() const;
        int count() const;

    private:
        Use(const Use&);
        Use& operator=(const Use&);
        PaintedWeights& m_weights;
        KeptWeightMap* m_map;
    };

private:
    friend class Use;
    PaintedWeights(const PaintedWeights&);
    PaintedWeights& operator=(const PaintedWeights&);

    // Per geometry: its kept map (or none), and how often the host changed its weights.
    struct Slot {
        Slot() : map(NULL), changes(0) {}
        KeptWeightMap* map;
        unsigned long changes;
    };

    void changed(unsigned int multiIndex);
    void changedAll();
    // With m_lock held: the slot's map when it holds for this pass (one more user), else NULL,
    // with the slot's map in `unused` when no pass uses it (taken from the slot).
    KeptWeightMap* freshMap(unsigned int multiIndex, int idBound, unsigned int visited, unsigned long& changes,
                            KeptWeightMap*& unused);
    // With m_lock held.
    void keep(unsigned int multiIndex, KeptWeightMap* map, unsigned long changesAtRead);
    void giveBack(KeptWeightMap* map);

    std::map<unsigned int, Slot> m_slots;
    // Guards m_slots and every map's count of users; held for a look-up or a swap, never
    // while weights are read.
    WorkLock m_lock;
};

#endif
