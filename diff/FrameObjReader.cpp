/*
 * Scans the text in one pass, line by line and without copying it, and collects a point from each
 * `v` record. Comments, `f` records and blank lines are passed over; other content ends the read
 * with an error.
 */
#include "diff/FrameObjReader.h"

#include "base/Errors.h"

#include <charconv>
#include <cstring>

namespace diff {

namespace {

// Counting the carriage return as blank lets lines that end in CRLF through.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

} // namespace

std::vector<std::array<float, 3>> readFramePoints(std::string_view text, const std::string& shown) {
    std::vector<std::array<float, 3>> points;
    // A frame's vertex lines are about 30 bytes; reserving from that avoids regrowing.
    points.reserve(text.size() / 64);
    const char* at = text.data();
    const char* const end = at + text.size();
    for (std::size_t line = 1; at < end; ++line) {
        const char* newline = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        const char* const stop = newline ? newline : end;
        const char* p = at;
        while (p < stop && isBlank(*p)) ++p;
        // The blank after the `v` is required, so `vn` and `vt` records fall through to the error
        // below.
        if (p < stop && *p == 'v' && p + 1 < stop && isBlank(p[1])) {
            std::array<float, 3> point{};
            p += 1;
            for (int c = 0; c < 3; ++c) {
                while (p < stop && isBlank(*p)) ++p;
                const std::from_chars_result parsed = std::from_chars(p, stop, point[c]);
                // from_chars stops at the first character it cannot use, so without the second
                // test `1.5abc` would pass as 1.5. A number out of float's range sets `ec` and is
                // refused too.
                if (parsed.ec != std::errc() || (parsed.ptr < stop && !isBlank(*parsed.ptr))) {
                    base::lineError(shown, line, "a vertex needs three numbers");
                }
                p = parsed.ptr;
            }
            while (p < stop && isBlank(*p)) ++p;
            if (p != stop) base::lineError(shown, line, "a vertex needs three numbers and nothing more");
            points.push_back(point);
        } else if (p < stop && *p != '#' && !(*p == 'f' && p + 1 < stop && isBlank(p[1]))) {
            base::lineError(shown, line, "not a record that lidmorph run writes (comments, v and f)");
        }
        at = stop + 1;
    }
    return points;
}

} // namespace diff
