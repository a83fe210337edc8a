// What the node's passes and its measuring command do to maxDisplacement, which the check's
// node (where no pass runs) does not show, decided by the node's own reading contract: which
// stored values a pass measures anew, replacing what the scene stored there.
#pragma once

#include "Driver.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace check {

class StoredDisplacements {
public:
    // The scene set `plug` (long names) on the node.
    void set(const lidhost::driver::Node& node, const std::string& plug);
    // The element exists in a run (a pass or the command wrote it) where the check's node lacks it.
    bool written(const std::string& plug) const;
    void removed(const std::string& plug);

    // The frame's pass, as the node makes it; `replaced(plug, why)` for each value it replaces.
    void pass(const lidhost::driver::Node& node,
              const std::function<void(const std::string& plug, const std::string& why)>& replaced);
    // The measuring command run with these words (its name first).
    void measuredByCommand(const lidhost::driver::Node& node, const std::vector<std::string>& words);

private:
    std::set<unsigned int> m_written; // by the node's passes and the measuring command
    std::set<unsigned int> m_pending; // set by the scene and not replaced yet
    // computeDisplacements as the last pass or command left it; none before any.
    std::optional<short> m_modeLeft;
    bool m_modeSet = false; // by the scene since then
};

} // namespace check
