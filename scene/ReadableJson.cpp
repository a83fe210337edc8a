/*
 * Builds the text of a JSON value by recursion, where each call indents its own members and leaves
 * its first line's indent to the caller.
 */
#include "scene/ReadableJson.h"

namespace scene {

using Json = nlohmann::ordered_json;

namespace {

bool scalar(const Json& value) { return !value.is_array() && !value.is_object(); }

} // namespace

std::string readableJson(const Json& value, int indent) {
    const std::string pad(static_cast<std::size_t>(indent + 2), ' ');
    if (value.is_object() && !value.empty()) {
        std::string text = "{";
        bool first = true;
        for (const auto& item : value.items()) {
            // Dumping the key as JSON quotes and escapes it.
            text +=
                (first ? "\n" : ",\n") + pad + Json(item.key()).dump() + ": " + readableJson(item.value(), indent + 2);
            first = false;
        }
        return text + "\n" + std::string(static_cast<std::size_t>(indent), ' ') + "}";
    }
    if (value.is_array() && !value.empty()) {
        // One nested list or object, even an empty one, breaks the whole list: [1, []] takes four
        // lines.
        bool flat = true;
        for (const Json& item : value) flat = flat && scalar(item);
        std::string text = "[";
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (flat) {
                text += (i ? ", " : "") + value[i].dump();
            } else {
                text += (i ? ",\n" : "\n") + pad + readableJson(value[i], indent + 2);
            }
        }
        return text + (flat ? "]" : "\n" + std::string(static_cast<std::size_t>(indent), ' ') + "]");
    }
    // Scalars and empty containers end the recursion here; dump throws on a string that is not
    // valid UTF-8.
    return value.dump();
}

} // namespace scene
