#include "scene/AttributeNames.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace scene {

namespace {

using lidhost::driver::AttributeInfo;

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Levenshtein distance, ignoring case: a wrong capital is the commonest slip.
std::size_t editDistance(const std::string& a, const std::string& b) {
    const std::string x = lower(a), y = lower(b);
    // One row is enough: before step i, row[j] is the distance from the first i - 1 characters of
    // x to the first j of y.
    std::vector<std::size_t> row(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= y.size(); ++j) {
            const std::size_t above = row[j];
            // The choices are to drop x[i - 1], to insert y[j - 1], or to keep or replace.
            // diagonal holds the previous row's value at j - 1, which this row has already
            // overwritten.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[y.size()];
}

// The steps of a path: "it[2].tw[7]" gives it, tw.
struct Step {
    std::string name, index; // index with its brackets, "[2]", or empty
};
std::vector<Step> stepsOf(const std::string& plug) {
    std::vector<Step> steps;
    std::size_t at = 0;
    while (at <= plug.size()) {
        const std::size_t dot = plug.find('.', at);
        const std::string step = plug.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        const std::size_t open = step.find('[');
        steps.push_back(Step{step.substr(0, open), open == std::string::npos ? std::string() : step.substr(open)});
        if (dot == std::string::npos) break;
        at = dot + 1;
    }
    return steps;
}

const AttributeInfo* byLongName(const std::vector<const AttributeInfo*>& all, const std::string& name) {
    for (const AttributeInfo* a : all) {
        if (a->name == name) return a;
    }
    return nullptr;
}

// Where a child named at the top lives, with the index given carried to the array that takes
// it: eyeMatrix[1] is inputTarget[1].eyeMatrix, targetWeights[3] inputTarget[i].targetWeights[3]
// (its own index, a vertex id), offsetInY[0] offsetIn[0].offsetInY. Empty when the path is not
// a child's at the top, or names below it.
std::string placed(const std::vector<const AttributeInfo*>& all, const AttributeInfo& child, const Step& step,
                   bool more) {
    if (child.parent.empty() || more || step.index.empty()) return std::string();
    std::vector<const AttributeInfo*> chain{&child}; // the child, then its parents up to the top
    while (!chain.back()->parent.empty()) {
        const AttributeInfo* parent = byLongName(all, chain.back()->parent);
        if (!parent) return std::string();
        chain.push_back(parent);
    }
    std::string index = step.index; // carried to the nearest array up the chain, the child first
    std::string path;
    for (const AttributeInfo* a : chain) {
        std::string here = a->name;
        if (a->array) {
            here += index.empty() ? "[i]" : index;
            index.clear();
        }
        path = here + (path.empty() ? "" : ".") + path;
    }
    return index.empty() ? path : std::string(); // an index no array takes
}

} // namespace

std::size_t nameDistance(const std::string& a, const std::string& b) { return editDistance(a, b); }

std::string didYouMean(const lidhost::driver::NodeTypeInfo& type, const std::string& plug) {
    std::vector<const AttributeInfo*> all;
    for (const AttributeInfo& a : type.attributes) all.push_back(&a);
    for (const AttributeInfo& a : type.inherited) all.push_back(&a);

    std::string parent; // empty: the top level
    const std::vector<Step> steps = stepsOf(plug);
    for (std::size_t s = 0; s < steps.size(); ++s) {
        const std::string& name = steps[s].name;
        std::vector<const AttributeInfo*> level;
        for (const AttributeInfo* a : all) {
            if (a->parent == parent) level.push_back(a);
        }
        const AttributeInfo* exact = nullptr;
        for (const AttributeInfo* a : level) {
            if (a->name == name || a->shortName == name) exact = a;
        }
        if (exact) {
            parent = exact->name;
            continue;
        }
        // A name that lives at another level is misplaced, not misspelt: the driver says where,
        // and a child named at the top is shown in its place, with its index.
        const bool top = parent.empty(), more = s + 1 < steps.size();
        for (const AttributeInfo* a : all) {
            if (a->name == name || a->shortName == name) {
                const std::string there = top ? placed(all, *a, steps[s], more) : std::string();
                return there.empty() ? std::string() : " (did you mean '" + there + "'?)";
            }
        }
        const AttributeInfo* nearest = nullptr;
        std::size_t best = 0;
        for (const AttributeInfo* a : level) {
            const std::size_t d = std::min(editDistance(name, a->name), editDistance(name, a->shortName));
            if (!nearest || d < best) {
                nearest = a;
                best = d;
            }
        }
        // At the top, a child misspelt is nearer than any top-level name: eyeMatrx[1].
        if (top && !more) {
            const AttributeInfo* child = nullptr;
            std::size_t closest = 0;
            for (const AttributeInfo* a : all) {
                if (a->parent.empty()) continue;
                const std::size_t d = std::min(editDistance(name, a->name), editDistance(name, a->shortName));
                if (!child || d < closest) {
                    child = a;
                    closest = d;
                }
            }
            const std::string there =
                child && (!nearest || closest < best) ? placed(all, *child, steps[s], false) : std::string();
            if (!there.empty()) return " (did you mean '" + there + "'?)";
        }
        return nearest ? " (did you mean '" + nearest->name + "'?)" : std::string();
    }
    return std::string();
}

} // namespace scene
