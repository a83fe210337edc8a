// lidmorph.Node: one lidMorph node on the stand-in, plugs by path, deform passes that give
// numpy arrays. Deleted with the Python object, or before by delete(); arrays it gave own
// their points and outlive it.
#pragma once

#include "Driver.h"
#include "scene/Module.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>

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

    // One pass on a copy of `geometry` (a Mesh or points); every vertex of the output, in id order.
    pybind11::array_t<float> deform(pybind11::handle geometry, pybind11::handle worldMatrix, pybind11::handle members,
                                    long long multiIndex);

    // The vertex count of the geometry the node deforms at a multi index (the last one a pass
    // was given, or a loaded scene's), which is the length of its weight map; for a caller
    // holding the driver lock.
    void noteGeometry(unsigned int multiIndex, int vertexCount) { m_vertexCounts[multiIndex] = vertexCount; }
    std::optional<int> vertexCount(unsigned int multiIndex) const;
    // The largest of them: target weights are read by vertex id on every geometry.
    std::optional<int> largestVertexCount() const;

private:
    std::string m_name;
    std::map<unsigned int, int> m_vertexCounts;
    std::optional<runner::ScopedNode> m_node; // changed only by a call that runs alone
    std::mutex m_passes;
};

void bindNode(pybind11::module_& module);

} // namespace lidmorph_python
