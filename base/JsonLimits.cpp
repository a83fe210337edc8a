/*
 * Scans raw JSON text for brackets nested past a limit, without recursing or building a value, and
 * words the error for the place found.
 */
#include "base/JsonLimits.h"

namespace base {

std::optional<std::pair<std::size_t, std::size_t>> tooDeepAt(std::string_view text, int most) {
    int depth = 0;
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                // Steps over the escaped character, so an escaped quote does not end the string
                // early.
                if (text[i] == '\\') ++i;
            }
        } else if (c == '\n') {
            ++line;
            lineStart = i + 1;
        } else if (c == '[' || c == '{') {
            if (depth >= most) return std::make_pair(line, i - lineStart + 1);
            ++depth;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

std::string tooDeepMessage(std::pair<std::size_t, std::size_t> at) {
    return "line " + std::to_string(at.first) + ", column " + std::to_string(at.second) +
           ": lists and objects nested more than " + std::to_string(kMostJsonDepth) + " levels deep";
}

} // namespace base
