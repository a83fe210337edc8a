#include "meshio/ObjRecords.h"

#include "base/Errors.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace meshio {

using lidhost::driver::printable;

namespace {

// What the stream the reader once split lines with took for white space: the C locale's.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The words of a line, split at white space, as views into the file's bytes.
class Words {
public:
    Words(const char* at, const char* end) : m_at(at), m_end(end) {}
    bool next(std::string_view& word) {
        while (m_at < m_end && isSpace(*m_at)) ++m_at;
        if (m_at == m_end) return false;
        const char* const start = m_at;
        while (m_at < m_end && !isSpace(*m_at)) ++m_at;
        word = std::string_view(start, static_cast<std::size_t>(m_at - start));
        return true;
    }

private:
    const char* m_at;
    const char* m_end;
};

// Whether a decimal number that a double cannot hold is too close to zero rather than too
// large: the power of ten of its first significant digit decides (the exponent saturated).
bool tooCloseToZero(std::string_view token) {
    std::size_t at = token.empty() || token[0] != '-' ? 0 : 1;
    long long lead = 0;
    bool significant = false, point = false, afterPoint = false;
    for (; at < token.size() && (std::isdigit(static_cast<unsigned char>(token[at])) || token[at] == '.'); ++at) {
        if (token[at] == '.') {
            point = true;
        } else if (significant) {
            lead += point ? 0 : 1;
        } else if (token[at] != '0') {
            significant = true;
            afterPoint = point;
        } else if (point) {
            --lead;
        }
    }
    if (!significant) return true;
    if (afterPoint) --lead; // 0.05: the 5 is at 10^-2
    long long exponent = 0;
    if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
        ++at;
        const bool negative = at < token.size() && token[at] == '-';
        at += at < token.size() && (token[at] == '-' || token[at] == '+');
        for (; at < token.size() && std::isdigit(static_cast<unsigned char>(token[at])); ++at)
            exponent = std::min(exponent * 10 + (token[at] - '0'), 1000000000LL);
        exponent = negative ? -exponent : exponent;
    }
    return lead + exponent < 0;
}

// A coordinate must be a number that a float can hold, as the host stores mesh points. One
// too close to zero for a double is zero, as one too close for a float already is.
double checkCoordinate(const std::string& file, std::size_t line, std::string_view token) {
    double value = 0.0;
    const char* end = token.data() + token.size();
    const std::from_chars_result parsed = std::from_chars(token.data(), end, value);
    if (parsed.ec == std::errc::result_out_of_range && parsed.ptr == end) {
        if (!tooCloseToZero(token)) {
            base::lineError(file, line, "coordinate '" + printable(token) + "' does not fit single precision");
        }
        return token[0] == '-' ? -0.0 : 0.0;
    }
    if (parsed.ec != std::errc() || parsed.ptr != end)
        base::lineError(file, line, "coordinate '" + printable(token) + "' is not a number");
    if (!std::isfinite(value))
        base::lineError(file, line, "coordinate '" + printable(token) + "' is not a finite number");
    if (!std::isfinite(static_cast<float>(value))) {
        base::lineError(file, line, "coordinate '" + printable(token) + "' does not fit single precision");
    }
    return value;
}

// The vertex part of a face corner (v, v/vt, v//vn or v/vt/vn): 1-based, or negative for
// "counted back from the last vertex so far", as OBJ defines it.
long cornerVertex(const std::string& file, std::size_t line, std::string_view token) {
    const std::string_view vertex = token.substr(0, token.find('/'));
    long index = 0;
    const char* end = vertex.data() + vertex.size();
    const std::from_chars_result parsed = std::from_chars(vertex.data(), end, index);
    if (vertex.empty() || parsed.ec != std::errc() || parsed.ptr != end || index == 0) {
        base::lineError(file, line, "face corner '" + printable(token) + "' does not name a vertex");
    }
    return index;
}

// A texture or normal index as tinyobjloader reads it without complaint: a non-zero integer.
bool plainIndex(std::string_view text) {
    if (!text.empty() && text[0] == '-') text.remove_prefix(1);
    if (text.empty() || text.size() > 9) return false;
    bool nonZero = false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        nonZero |= c != '0';
    }
    return nonZero;
}

// After the vertex part: nothing, /vt, //vn or /vt/vn.
bool plainCorner(std::string_view token) {
    const std::size_t slash = token.find('/');
    if (slash == std::string_view::npos) return true;
    std::string_view rest = token.substr(slash + 1);
    if (!rest.empty() && rest[0] == '/') return plainIndex(rest.substr(1));
    const std::size_t second = rest.find('/');
    if (second == std::string_view::npos) return plainIndex(rest);
    return plainIndex(rest.substr(0, second)) && plainIndex(rest.substr(second + 1));
}

// One line of the file at a time, numbered from 1, split at line feeds only; `visit` gets
// the line and where its comment starts (its end when it has none).
template <class Visit> void eachLine(std::string_view text, std::size_t firstLine, Visit visit) {
    const char* at = text.data();
    const char* const end = at + text.size();
    // Comments are rare after a file's first lines: one search finds the next.
    const char* hash = at;
    bool found = false; // whether `hash` is the next '#' (or the end) from `at` on
    for (std::size_t number = firstLine; at < end; ++number) {
        const char* newline = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        const char* const stop = newline ? newline : end;
        if (!found || hash < at) {
            found = true;
            hash = static_cast<const char*>(std::memchr(at, '#', static_cast<std::size_t>(end - at)));
            if (!hash) hash = end;
        }
        visit(number, at, stop, std::min(hash, stop));
        at = stop + 1;
    }
}

bool firstWordIs(const char* at, const char* end, char record) {
    while (at < end && isSpace(*at)) ++at;
    return at < end && *at == record && (at + 1 == end || isSpace(at[1]));
}

// A part's share of an array sized for the whole file.
template <class T> class Slots {
public:
    Slots(std::vector<T>& array, std::size_t from, std::size_t count)
        : m_at(array.data() + from), m_end(m_at + count) {}
    void push(T value) {
        if (m_at == m_end) throw std::logic_error("OBJ reader: a part gives more than it counted");
        *m_at++ = value;
    }

private:
    T* m_at;
    T* m_end;
};

} // namespace

// Line ends that the reader and tinyobjloader agree on: a carriage return only before a
// line feed or at the end, and no vertical tab or form feed, which only the former splits at.
bool plainSpacing(std::string_view text) {
    if (text.find('\v') != std::string_view::npos || text.find('\f') != std::string_view::npos) return false;
    for (std::size_t at = text.find('\r'); at != std::string_view::npos; at = text.find('\r', at + 1)) {
        if (at + 1 < text.size() && text[at + 1] != '\n') return false;
    }
    return true;
}

ObjCounts countRecords(std::string_view text) {
    ObjCounts counts;
    eachLine(text, 1, [&](std::size_t, const char* at, const char* lineEnd, const char* end) {
        ++counts.lines;
        counts.vertices += firstWordIs(at, lineEnd, 'v');
        if (firstWordIs(at, lineEnd, 'f')) {
            ++counts.faces;
            Words words(at, end);
            for (std::string_view word; words.next(word);) ++counts.corners;
            --counts.corners; // the record's name
        }
    });
    return counts;
}

bool readPart(const ObjPart& part, const std::string& file, std::size_t vertexCount, ObjArrays& whole) {
    Slots<float> points(whole.points, part.verticesBefore * 3, part.counts.vertices * 3);
    Slots<int> faceCounts(whole.faceCounts, part.facesBefore, part.counts.faces);
    Slots<int> faceVertices(whole.faceVertices, part.cornersBefore, part.counts.corners);
    bool plain = true;
    const std::string_view text = part.text;
    std::size_t verticesSoFar = part.verticesBefore;
    const auto readLine = [&](std::size_t lineNumber, const char* at, const char* lineEnd, const char* end) {
        const bool comment = end != lineEnd;
        Words words(at, end);
        std::string_view record;
        if (!words.next(record)) return;
        if (record == "v") {
            // x y z, with an optional w or an optional colour, as tinyobjloader accepts them.
            std::string_view numbers[7];
            std::size_t count = 0;
            for (std::string_view word; words.next(word); ++count) {
                if (count < 7) numbers[count] = word;
            }
            if (count != 3 && count != 4 && count != 6 && count != 7) {
                base::lineError(file, lineNumber,
                                "a vertex needs x, y and z (found " + std::to_string(count) + " numbers)");
            }
            for (std::size_t w = 0; w < count; ++w) {
                const double value = checkCoordinate(file, lineNumber, numbers[w]);
                if (w < 3) points.push(static_cast<float>(value));
            }
            ++verticesSoFar;
            plain &= !comment;
        } else if (record == "f") {
            std::size_t count = 0;
            Words counted = words;
            for (std::string_view word; counted.next(word);) ++count;
            if (count < 3) base::lineError(file, lineNumber, "a face needs at least 3 vertices");
            for (std::string_view word; words.next(word);) {
                const long index = cornerVertex(file, lineNumber, word);
                // The distance back in unsigned arithmetic: negating the most negative long overflows.
                const std::size_t magnitude =
                    index > 0 ? static_cast<std::size_t>(index) : std::size_t(0) - static_cast<std::size_t>(index);
                const bool valid = index > 0 ? magnitude <= vertexCount : magnitude <= verticesSoFar;
                if (!valid) {
                    base::lineError(file, lineNumber,
                                    "face names vertex " + std::to_string(index) + " of " +
                                        std::to_string(index > 0 ? vertexCount : verticesSoFar));
                }
                faceVertices.push(static_cast<int>(index > 0 ? magnitude - 1 : verticesSoFar - magnitude));
                plain &= plainCorner(word);
            }
            faceCounts.push(static_cast<int>(count));
            plain &= !comment;
        } else {
            const bool keyword =
                std::all_of(record.begin(), record.end(),
                            [](unsigned char c) { return std::islower(c) || std::isdigit(c) || c == '_'; }) &&
                std::islower(static_cast<unsigned char>(record[0]));
            if (!keyword) base::lineError(file, lineNumber, "'" + printable(record) + "' is not an OBJ record");
            // Lines, points and skin weights tinyobjloader reads, and may refuse.
            plain &= record != "l" && record != "p" && record != "vw";
        }
    };
    eachLine(text, part.line, [&](std::size_t lineNumber, const char* at, const char* lineEnd, const char* end) {
        try {
            readLine(lineNumber, at, lineEnd, end);
        } catch (const base::InputError&) {
            // A file whose lines end in a carriage return alone is one long line here: say so,
            // rather than what that line seems to hold.
            const char* cr = static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(lineEnd - at)));
            if (cr && cr + 1 < lineEnd) {
                base::lineError(
                    file, lineNumber,
                    "lines end in a carriage return alone (\\r, as on old Macs); an OBJ file's lines end in "
                    "\\n or \\r\\n");
            }
            throw;
        }
    });
    return plain;
}

} // namespace meshio
