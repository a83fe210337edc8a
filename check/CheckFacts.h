// What the check knows of a scene besides the node's values: the reading rules grouped as the
// traps use them, each geometry's visited vertices and their box.
#pragma once

#include "scene/Scene.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace check {

// The node's reading rules, from the node's own contract, and the defaults a null value
// leaves, from the module's attribute table.
struct Rules {
    std::vector<std::string> memberNumbers, memberTriples, pairNumbers, bulgeNumbers, targetNumbers;
    std::map<std::string, double> nullDefault;

    explicit Rules(const std::string& nodeType);
};

// The box of a geometry's visited vertices, in its object space.
struct LidBox {
    bool empty = true;
    double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};

    double size() const;
    double distance(const double point[3]) const;
};

struct CheckFacts {
    CheckFacts(const scene::Scene& scene, const std::string& nodeType);

    Rules rules;
    std::vector<std::optional<std::vector<int>>> visited; // each geometry's members, sorted and unique
    std::vector<LidBox> boxes;
};

} // namespace check
