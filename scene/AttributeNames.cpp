/*
 * Suggests a name for a plug path by following it, one name at a time, through the node type's own
 * and inherited attributes. A name that matches, long or short, becomes the parent whose children
 * are searched next. The first that does not match ends the walk, with the attribute of that level
 * at the smallest edit distance or, if the name exists elsewhere, with nothing.
 */
#include "scene/AttributeNames.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace runner {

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

// The names of a path, without their indices: "it[2].tw[7]" gives it, tw.
std::vector<std::string> namesOf(const std::string& plug) {
    std::vector<std::string> names;
    std::size_t at = 0;
    // With <=, an empty path or one ending in a dot still gives a last, empty name.
    while (at <= plug.size()) {
        const std::size_t dot = plug.find('.', at);
        const std::string step = plug.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        names.push_back(step.substr(0, step.find('[')));
        if (dot == std::string::npos) break;
        at = dot + 1;
    }
    return names;
}

} // namespace

std::string didYouMean(const lidhost::driver::NodeTypeInfo& type, const std::string& plug) {
    std::vector<const AttributeInfo*> all;
    for (const AttributeInfo& a : type.attributes) all.push_back(&a);
    for (const AttributeInfo& a : type.inherited) all.push_back(&a);

    std::string parent; // empty: the top level
    for (const std::string& name : namesOf(plug)) {
        std::vector<const AttributeInfo*> level;
        for (const AttributeInfo* a : all) {
            if (a->parent == parent) level.push_back(a);
        }
        const AttributeInfo* exact = nullptr;
        for (const AttributeInfo* a : level) {
            if (a->name == name || a->shortName == name) exact = a;
        }
        if (exact) {
            // Attributes refer to their parent by its long name, so a short name in the path is
            // translated here.
            parent = exact->name;
            continue;
        }
        // A name that lives at another level is misplaced, not misspelt; the driver says where.
        for (const AttributeInfo* a : all) {
            if (a->name == name || a->shortName == name) return std::string();
        }
        const AttributeInfo* nearest = nullptr;
        std::size_t best = 0;
        for (const AttributeInfo* a : level) {
            const std::size_t d = std::min(editDistance(name, a->name), editDistance(name, a->shortName));
            // On a tie the first listed wins, own attributes before inherited ones. No distance is
            // too great to be suggested.
            if (!nearest || d < best) {
                nearest = a;
                best = d;
            }
        }
        return nearest ? " (did you mean '" + nearest->name + "'?)" : std::string();
    }
    return std::string();
}

} // namespace runner
