/*
 * Sorts the node's reading rules into lists by reader, and finds for each geometry which vertices
 * the pass visits and the box around them. The visited and boxes vectors grow together, one entry
 * for each scene geometry, so one index serves both.
 */
#include "check/CheckFacts.h"

#include "node/ReadingRules.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace check {

namespace driver = lidhost::driver;

Rules::Rules(const std::string& nodeType) {
    for (unsigned int r = 0; r < kReadingRuleCount; ++r) {
        const ReadingRule& rule = kReadingRules[r];
        switch (rule.reader) {
        case kReadByMember:
            (rule.triple ? memberTriples : memberNumbers).push_back(rule.attribute);
            break;
        case kReadByPair:
            pairNumbers.push_back(rule.attribute);
            break;
        case kReadByBulge:
            bulgeNumbers.push_back(rule.attribute);
            break;
        case kReadByTarget:
            targetNumbers.push_back(rule.attribute);
            break;
        }
    }
    for (const driver::AttributeInfo& attribute : driver::nodeTypeInfo(nodeType).attributes) {
        // Only numeric array attributes are kept, so looking up any other name here finds nothing.
        if (attribute.kind == "numeric" && attribute.array) nullDefault[attribute.name] = attribute.defaultValue;
    }
}

double LidBox::size() const {
    double sum = 0.0;
    for (int a = 0; a < 3; ++a) sum += (high[a] - low[a]) * (high[a] - low[a]);
    return std::sqrt(sum);
}

double LidBox::distance(const double point[3]) const {
    double sum = 0.0;
    for (int a = 0; a < 3; ++a) {
        // At most one difference is positive on an axis: with low 0 and high 2, a point at 5 gives
        // max(-5, 0, 3) = 3 and one at 1 gives 0. A point inside the box is therefore at distance
        // 0.
        const double d = std::max({low[a] - point[a], 0.0, point[a] - high[a]});
        sum += d * d;
    }
    return std::sqrt(sum);
}

CheckFacts::CheckFacts(const scene::Scene& scene, const std::string& nodeType) : rules(nodeType) {
    for (const scene::SceneGeometry& geometry : scene.geometry) {
        // The entry stays without a value for a geometry that names no members, which means every
        // vertex is visited.
        visited.emplace_back();
        const std::vector<std::array<float, 3>> points = geometry.mesh.points();
        LidBox box;
        const auto include = [&](int v) {
            for (int a = 0; a < 3; ++a) {
                const double c = points[static_cast<std::size_t>(v)][static_cast<std::size_t>(a)];
                // The first vertex replaces the zeros of a new box; otherwise the origin would be
                // drawn into it.
                box.low[a] = box.empty ? c : std::min(box.low[a], c);
                box.high[a] = box.empty ? c : std::max(box.high[a], c);
            }
            box.empty = false;
        };
        if (geometry.members) {
            std::vector<int> ids = *geometry.members;
            // std::unique drops only neighbouring duplicates, so the ids have to be sorted first.
            std::sort(ids.begin(), ids.end());
            ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
            for (int v : ids) include(v);
            visited.back() = std::move(ids);
        } else {
            for (int v = 0; v < geometry.mesh.vertexCount(); ++v) include(v);
        }
        boxes.push_back(box);
    }
}

} // namespace check
