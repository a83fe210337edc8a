/*
 * Expands one geometry's sparse weight array into a dense one indexed directly by vertex id. Every
 * early return comes before byId is touched, so its contents belong to this geometry only when the
 * result is true.
 */
#include "node/PaintedWeights.h"

#include <cstddef>

#include <maya/MArrayDataHandle.h>
#include <maya/MDataHandle.h>
#include <maya/MPxDeformerNode.h>

bool readPaintedWeights(MDataBlock& block, unsigned int multiIndex, int idBound, std::vector<float>& byId) {
    if (idBound <= 0) {
        return false;
    }
    MArrayDataHandle lists = block.inputArrayValue(MPxDeformerNode::weightList);
    if (!lists.jumpToElement(multiIndex)) {
        return false;
    }
    MDataHandle list = lists.inputValue();
    MArrayDataHandle weights(list.child(MPxDeformerNode::weights));
    const unsigned int count = weights.elementCount();
    if (count == 0) {
        return false;
    }
    // Sized once per pass; the storage stays from pass to pass.
    byId.assign(static_cast<std::size_t>(idBound), 1.0f);
    for (unsigned int w = 0; w < count; ++w, weights.next()) {
        const unsigned int id = weights.elementIndex();
        // Ids past the bound have no slot: with idBound 5, id 4 is stored and id 7 skipped.
        if (id < static_cast<unsigned int>(idBound)) {
            byId[id] = weights.inputValue().asFloat();
        }
    }
    return true;
}
