#include "node/PaintedWeights.h"

#include <cstddef>

#include <maya/MArrayDataHandle.h>
#include <maya/MDataHandle.h>
#include <maya/MObject.h>
#include <maya/MPxDeformerNode.h>
#include <maya/MStatus.h>

struct KeptWeightMap {
    KeptWeightMap() : byId(), painted(false), idBound(0), visited(0), changesAtRead(0), users(0), kept(false) {}
    std::vector<float> byId;
    bool painted;
    // What it was read for: the pass's vertices, and its geometry's count of changes then.
    int idBound;
    unsigned int visited;
    unsigned long changesAtRead;
    // Passes using it; whether a slot holds it (a map neither used nor held goes).
    int users;
    bool kept;
};

namespace {

// The one place the lock is taken and let go.
class Locked {
public:
    explicit Locked(WorkLock& lock) : m_lock(lock) { m_lock.lock(); }
    ~Locked() { m_lock.unlock(); }

private:
    Locked(const Locked&);
    Locked& operator=(const Locked&);
    WorkLock& m_lock;
};

// The weights of geometry multiIndex by vertex id, for ids below idBound, 1 where a vertex has
// none; not painted when the geometry's weightList element holds no weight.
void readPaintedWeights(MDataBlock& block, unsigned int multiIndex, int idBound, KeptWeightMap& map) {
    map.painted = false;
    if (idBound <= 0) {
        return;
    }
    MArrayDataHandle lists = block.inputArrayValue(MPxDeformerNode::weightList);
    if (!lists.jumpToElement(multiIndex)) {
        return;
    }
    MDataHandle list = lists.inputValue();
    MArrayDataHandle weights(list.child(MPxDeformerNode::weights));
    const unsigned int count = weights.elementCount();
    if (count == 0) {
        return;
    }
    map.painted = true;
    map.byId.assign(static_cast<std::size_t>(idBound), 1.0f);
    for (unsigned int w = 0; w < count; ++w, weights.next()) {
        const unsigned int id = weights.elementIndex();
        if (id < static_cast<unsigned int>(idBound)) {
            map.byId[id] = weights.inputValue().asFloat();
        }
    }
}

} // namespace

PaintedWeights::PaintedWeights() : m_slots(), m_lock() {}

PaintedWeights::~PaintedWeights() {
    for (std::map<unsigned int, Slot>::iterator it = m_slots.begin(); it != m_slots.end(); ++it) {
        delete it->second.map;
    }
}

void PaintedWeights::plugDirtied(const MPlug& plug) {
    const MObject attribute = plug.attribute();
    MStatus status;
    if (attribute == MPxDeformerNode::weights) {
        // weightList[g].weights[i] or weightList[g].weights: g is the list element's index.
        const MPlug weights = plug.isElement() ? plug.array() : plug;
        const unsigned int multiIndex = weights.parent().logicalIndex(&status);
        if (status) {
            changed(multiIndex);
        } else {
            changedAll();
        }
    } else if (attribute == MPxDeformerNode::weightList) {
        const unsigned int multiIndex = plug.logicalIndex(&status);
        if (status) {
            changed(multiIndex);
        } else {
            changedAll();
        }
    }
}

void PaintedWeights::changed(unsigned int multiIndex) {
    const Locked locked(m_lock);
    ++m_slots[multiIndex].changes;
}

void PaintedWeights::changedAll() {
    const Locked locked(m_lock);
    for (std::map<unsigned int, Slot>::iterator it = m_slots.begin(); it != m_slots.end(); ++it) {
        ++it->second.changes;
    }
}

KeptWeightMap* PaintedWeights::freshMap(unsigned int multiIndex, int idBound, unsigned int visited,
                                        unsigned long& changes, KeptWeightMap*& unused) {
    Slot& slot = m_slots[multiIndex];
    changes = slot.changes;
    KeptWeightMap* map = slot.map;
    if (map != NULL && map->changesAtRead == slot.changes && map->idBound == idBound && map->visited == visited) {
        ++map->users;
        return map;
    }
    // An old map no pass uses lends the new one its storage: a read allocates nothing, and
    // frees nothing that other threads' memory maps would have to hear of.
    if (map != NULL && map->users == 0) {
        slot.map = NULL;
        map->kept = false;
        unused = map;
    }
    return NULL;
}

void PaintedWeights::keep(unsigned int multiIndex, KeptWeightMap* map, unsigned long changesAtRead) {
    Slot& slot = m_slots[multiIndex];
    // Changed while it was read: this pass alone uses it.
    if (slot.changes != changesAtRead) {
        return;
    }
    if (slot.map != NULL) {
        slot.map->kept = false;
        if (slot.map->users == 0) {
            delete slot.map;
        }
    }
    slot.map = map;
    map->kept = true;
}

void PaintedWeights::giveBack(KeptWeightMap* map) {
    const Locked locked(m_lock);
    if (--map->users == 0 && !map->kept) {
        delete map;
    }
}

PaintedWeights::Use::Use(PaintedWeights& weights, MDataBlock& block, unsigned int multiIndex, int idBound,
                         unsigned int visited)
    : m_weights(weights), m_map(NULL) {
    unsigned long changes = 0;
    KeptWeightMap* map = NULL;
    {
        const Locked locked(weights.m_lock);
        m_map = weights.freshMap(multiIndex, idBound, visited, changes, map);
    }
    if (m_map != NULL) {
        return;
    }
    if (map == NULL) {
        map = new KeptWeightMap();
    }
    readPaintedWeights(block, multiIndex, idBound, *map);
    map->idBound = idBound;
    map->visited = visited;
    map->changesAtRead = changes;
    map->users = 1;
    const Locked locked(weights.m_lock);
    weights.keep(multiIndex, map, changes);
    m_map = map;
}

PaintedWeights::Use::~Use() { m_weights.giveBack(m_map); }

const float* PaintedWeights::Use::byId() const { return m_map->painted ? &m_map->byId[0] : NULL; }

int PaintedWeights::Use::count() const { return m_map->painted ? static_cast<int>(m_map->byId.size()) : 0; }
