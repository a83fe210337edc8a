// Text from outside (a scene, a mesh file, a plug path, a file name) made safe to quote in a
// message: a terminal that shows it never receives a control character or an escape sequence.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lidhost::driver {

// How much of one quote a message shows.
inline constexpr std::size_t kQuoteLimit = 64;
// File names: long enough for a deep folder, short enough for one line.
inline constexpr std::size_t kPathLimit = 240;
inline constexpr std::size_t kNoLimit = std::string_view::npos;

// Printable ASCII and well-formed UTF-8 characters stay as they are; every other byte (control
// characters, DEL, the C1 controls U+0080 to U+009F, bytes that are not UTF-8) becomes \xHH.
// A result longer than `limit` bytes is cut before the character that would pass it and ends
// in "...". Safe text comes back unchanged, so escaping twice changes nothing.
std::string printable(std::string_view text, std::size_t limit = kQuoteLimit);

} // namespace lidhost::driver
