// lidmorph.Node: one lidMorph node on the stand-in, plugs by path, deform passes that give
// numpy arrays. Deleted with the Python object, or before by delete(); arrays it gave own
// their points and outlive it.
#pragma once

#include "Driver.h"
#include "scene/Module.h"
#include "scene/PlugValues.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lidmorph_python {

class NodeObject {
public:
    explicit NodeObject(const std::string& name);
    ~NodeObject();
    NodeObject(const NodeObject&) = delete;
    NodeObject& operator=(const NodeObject&) = delete;

    const std::string& name() const { return m_name; }
    // The node, for a caller holding the driver lock; throws when it was deleted.
    lidhost::driver::Node& lockedNode();
    void remove();
    bool removed();
    // A fresh node of the same name in place of this one, for a caller holding the driver lock.
    void renew();

    // One pass on a copy of `geometry` (a scene's geometry, a Mesh or points); every vertex of the
    // output, in id order.
    pybind11::array_t<float> deform(pybind11::handle geometry, pybind11::handle worldMatrix, pybind11::handle members,
                                    pybind11::handle multiIndex);

    // A plug set or an element removed through Python, kept so that a scene's node can be given
    // them again after its setup when the scene plays from the start.
    struct Edit {
        std::string plug;
        bool removal = false;
        scene::PlugValue value;
    };
    // For a caller holding the driver lock.
    void noteSet(const std::string& plug, const scene::PlugValue& value);
    void noteRemoval(const std::string& plug);
    // Keeps the edits from now on (a scene's node); without it only changes() counts them.
    void keepEdits() { m_keepEdits = true; }
    const std::vector<Edit>& edits() const { return m_edits; }
    // Counts every plug set, removal and pass made through Python.
    unsigned long changes() const { return m_changes.load(); }
    // The vertex count of the geometry the node deforms at a multi index (the last one a pass
    // was given, or a loaded scene's), which is the length of its weight map; for a caller
    // holding the driver lock.
    void noteGeometry(unsigned int multiIndex, int vertexCount) { m_vertexCounts[multiIndex] = vertexCount; }
    std::optional<int> vertexCount(unsigned int multiIndex) const;
    // The largest of them: target weights are read by vertex id on every geometry.
    std::optional<int> largestVertexCount() const;

    // One call at a time on this node: a pass, a plug changed, a scene's play.
    std::mutex& turn() { return m_turn; }

private:
    void note(const Edit& edit);

    std::string m_name;
    std::map<unsigned int, int> m_vertexCounts;
    std::optional<scene::ScopedNode> m_node; // changed only by a call that runs alone
    std::mutex m_turn;
    bool m_keepEdits = false;
    std::vector<Edit> m_edits; // the last edit of each plug path, in the order made
    std::atomic<unsigned long> m_changes{0};
};

// The largest geometry (multi) index taken: the node keeps state per geometry in storage sized
// by the index, so 2**32 - 1 would wrap it and a billion would ask gigabytes.
inline constexpr long long kMostGeometryIndex = 65535;

// ValueError unless `index` is a geometry index, from 0 to kMostGeometryIndex; `what` names it.
void requireGeometryIndex(long long index, const std::string& what);

void bindNode(pybind11::module_& module);

} // namespace lidmorph_python
