/*
 * Finds which scene setting last affected a plug, by comparing the order numbers of settings
 * above, at and below it.
 */
#include "check/Origins.h"

#include "base/Errors.h"

#include <charconv>

namespace check {

std::string Origins::whereOf(const std::string& plug) const {
    const Origin* last = nullptr;
    const auto consider = [&](const Origin& origin) {
        if (!last || origin.order > last->order) last = &origin;
    };
    // For weightList[0].weights[7] this looks up weightList and then weightList[0].weights, as
    // setting a whole array also sets its elements.
    for (std::size_t open = plug.find('['); open != std::string::npos; open = plug.find('[', open + 1)) {
        const auto whole = m_plugs.find(plug.substr(0, open));
        if (whole != m_plugs.end()) consider(whole->second);
    }
    // The map is sorted, so all paths that start with the plug follow one another from lower_bound
    // on.
    for (auto origin = m_plugs.lower_bound(plug); origin != m_plugs.end() && startsWith(origin->first, plug);
         ++origin) {
        if (below(origin->first, plug)) consider(origin->second);
    }
    // The element itself, and the arrays at or below the plug, each by its last element set.
    const std::size_t open = plug.rfind('[');
    if (open != std::string::npos && plug.back() == ']') {
        const auto array = m_arrays.find(plug.substr(0, open));
        unsigned int index = 0;
        const char* digits = plug.data() + open + 1;
        const char* end = plug.data() + plug.size() - 1;
        const std::from_chars_result read = std::from_chars(digits, end, index);
        // The number must reach right up to the closing bracket, so an index with anything else in
        // it is not cut down to its leading digits.
        if (array != m_arrays.end() && read.ec == std::errc() && read.ptr == end) {
            if (const Origin* element = array->second.byIndex.find(index)) consider(*element);
        }
    }
    for (auto array = m_arrays.lower_bound(plug); array != m_arrays.end() && startsWith(array->first, plug); ++array) {
        if (below(array->first, plug)) consider(array->second.last);
    }
    // A plug the scene gave no value is named by its own quoted path.
    return last ? *last->where : base::quoteInput(plug);
}

} // namespace check
