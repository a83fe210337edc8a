// How much of a JSON text the readers take and how much of a value a message shows. The
// library builds and frees a value without recursion, but printing one recurses once per
// level, so a text nested a hundred thousand levels (a few hundred kilobytes) would take the
// stack: no scene or report comes within a hundredth of the bound.
#pragma once

#include "Printable.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace base {

inline constexpr int kMostJsonDepth = 512;

// The line and column (from 1, in bytes) where `text` opens an array or object `most` levels
// deep already, strings skipped; none when it never does.
std::optional<std::pair<std::size_t, std::size_t>> tooDeepAt(std::string_view text, int most = kMostJsonDepth);

// The message for a text that opens too deep at `at`.
std::string tooDeepMessage(std::pair<std::size_t, std::size_t> at);

namespace detail {

// Compact JSON of `value`, as dump() writes it, stopped soon after `out` holds `cap` bytes:
// every level adds a byte before it descends, so the recursion is no deeper than `cap`.
template <class Json> void jsonPrefix(const Json& value, std::string& out, std::size_t cap) {
    if (out.size() >= cap) return;
    const auto scalar = [&](const Json& v) { out += v.dump(-1, ' ', false, Json::error_handler_t::replace); };
    if (value.is_string()) {
        const auto& text = value.template get_ref<const typename Json::string_t&>();
        scalar(text.size() <= cap ? value : Json(text.substr(0, cap)));
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const Json& item : value) {
            if (out.size() >= cap) return;
            if (!first) out += ',';
            first = false;
            jsonPrefix(item, out, cap);
        }
        out += ']';
    } else if (value.is_object()) {
        out += '{';
        bool first = true;
        for (auto item = value.begin(); item != value.end(); ++item) {
            if (out.size() >= cap) return;
            if (!first) out += ',';
            first = false;
            jsonPrefix(Json(item.key()), out, cap);
            out += ':';
            jsonPrefix(item.value(), out, cap);
        }
        out += '}';
    } else {
        scalar(value);
    }
}

} // namespace detail

// A JSON value as a message shows it: escaped and cut as any quote is, and never written out
// whole first, however large or deep it is.
template <class Json> std::string jsonExcerpt(const Json& value) {
    // Escaping only lengthens text, so a prefix this long is cut where the whole would be.
    const std::size_t cap = lidhost::driver::kQuoteLimit + 16;
    std::string prefix;
    detail::jsonPrefix(value, prefix, cap);
    return lidhost::driver::printable(prefix);
}

} // namespace base
