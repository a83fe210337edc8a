// A node for the length of one call from Python (a scene played), made and deleted under the
// driver lock whichever way the call ends, an interruption included.
#pragma once

#include "python/DriverAccess.h"
#include "scene/Module.h"

#include <optional>
#include <string>

namespace lidmorph_python {

class CallNode {
public:
    // Call with the GIL held.
    explicit CallNode(const std::string& name) {
        DriverAccess access;
        m_node.emplace(scene::kNodeType, name);
    }
    ~CallNode() {
        DriverRelease lock(driverMutex());
        m_node.reset();
    }
    CallNode(const CallNode&) = delete;
    CallNode& operator=(const CallNode&) = delete;
    // For a caller holding the lock.
    lidhost::driver::Node& get() { return m_node->get(); }

private:
    std::optional<scene::ScopedNode> m_node;
};

} // namespace lidmorph_python
