#include "Printable.h"

#include <algorithm>

namespace lidhost::driver {

namespace {

// The length of the well-formed, printable UTF-8 character at `at`, or 0 when the byte there
// has to be escaped.
std::size_t characterLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead >= 0x20 && lead < 0x7F) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        if (lead == 0xC2) low = 0xA0; // U+0080 to U+009F are the C1 controls
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;  // overlong
        if (lead == 0xED) high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;  // overlong
        if (lead == 0xF4) high = 0x8F; // beyond U+10FFFF
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    }
    return length;
}

} // namespace

std::string printable(std::string_view text, std::size_t limit) {
    static const char kHex[] = "0123456789abcdef";
    static const std::string_view kEllipsis = "...";
    // The common case, plain ASCII within the limit, without a pass per character.
    if ((limit == kNoLimit || text.size() <= limit) &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
        return std::string(text);
    }
    std::string result;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = characterLength(text, at);
        std::string piece;
        if (length > 0) {
            piece.assign(text.substr(at, length));
        } else {
            const unsigned char b = static_cast<unsigned char>(text[at]);
            piece = {'\\', 'x', kHex[b >> 4], kHex[b & 0xF]};
        }
        if (limit != kNoLimit && result.size() + piece.size() > limit) {
            result += kEllipsis;
            break;
        }
        result += piece;
        at += length > 0 ? length : 1;
    }
    return result;
}

} // namespace lidhost::driver
