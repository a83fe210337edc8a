/*
 * Reads a report in two passes. withoutPoints walks the raw text, hands each frame's geometry
 * block to PointsScanner and leaves null in its place; the JSON library then parses the short
 * remainder, and readReport checks it and joins the blocks back on. A frame's position in the list
 * is the only link between the two passes, so both must count frames alike. Bad input found on the
 * way ends as an InputError carrying the caller's name for the text.
 */
#include "report/ReportReader.h"

#include "base/Errors.h"
#include "base/JsonLimits.h"
#include "report/ReportWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

namespace report {

namespace {

using Json = nlohmann::json;
using Point = std::array<float, 3>;
using Points = std::vector<std::vector<Point>>;

// The four characters JSON allows as white space, whatever the locale.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The value of frames[f].geometry: [{"points": [[x, y, z], ...]}, ...], numbers or null.
class PointsScanner {
public:
    // `at` is the index of the value's opening bracket; the text must outlive the scanner, which
    // holds only a view of it.
    PointsScanner(std::string_view text, std::size_t at) : m_text(text), m_at(at) {}

    // Accepts exactly one shape: objects whose sole key is "points". Empty lists are fine, so
    // [{"points": []}] gives one geometry without points, but a trailing comma is not, since each
    // comma must be followed by another element.
    Points scan() {
        Points geometry;
        expect('[');
        if (!next(']')) {
            do {
                expect('{');
                expectKey("points");
                geometry.emplace_back();
                // The reference holds because the outer vector grows again only after this
                // geometry's points are all read.
                std::vector<Point>& points = geometry.back();
                expect('[');
                if (!next(']')) {
                    do {
                        Point p{};
                        expect('[');
                        p[0] = coordinate();
                        expect(',');
                        p[1] = coordinate();
                        expect(',');
                        p[2] = coordinate();
                        expect(']');
                        points.push_back(p);
                    } while (next(','));
                    expect(']');
                }
                expect('}');
            } while (next(','));
            expect(']');
        }
        return geometry;
    }

    // Just past the value after scan(); where the value went wrong when scan() threw.
    std::size_t position() const { return m_at; }

    // Carries nothing: the catcher asks position() for the place and words the error itself.
    struct Mismatch {};

private:
    void skipSpace() {
        while (m_at < m_text.size() && isSpace(m_text[m_at])) ++m_at;
    }
    // Steps over c only if it comes next; white space before it is skipped either way.
    bool next(char c) {
        skipSpace();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!next(c)) throw Mismatch{};
    }
    void expectKey(std::string_view key) {
        skipSpace();
        // substr cuts itself short at the end of the text, so a truncated report compares unequal
        // instead of reading past it. The 2 is for the quotes.
        if (m_text.substr(m_at, key.size() + 2) != "\"" + std::string(key) + "\"") throw Mismatch{};
        m_at += key.size() + 2;
        expect(':');
    }
    float coordinate() {
        skipSpace();
        // null stands for a coordinate that is no finite number and is kept as NaN, so the point
        // count and order stay intact.
        if (m_text.substr(m_at, 4) == "null") {
            m_at += 4;
            return std::numeric_limits<float>::quiet_NaN();
        }
        // JSON numbers only: from_chars would also take "nan" and "inf".
        if (m_at >= m_text.size() || !(m_text[m_at] == '-' || (m_text[m_at] >= '0' && m_text[m_at] <= '9')))
            throw Mismatch{};
        float value = 0.0f;
        const char* begin = m_text.data() + m_at;
        // Stops at the first character that is not part of the number; whatever follows is judged
        // by the caller's next expect(). A value out of float's range is a mismatch too.
        const std::from_chars_result parsed = std::from_chars(begin, m_text.data() + m_text.size(), value);
        if (parsed.ec != std::errc()) throw Mismatch{};
        m_at += static_cast<std::size_t>(parsed.ptr - begin);
        return value;
    }

    std::string_view m_text;
    std::size_t m_at;
};

// Lines count from 1: the newlines before `at`, plus one.
std::size_t lineOf(std::string_view text, std::size_t at) {
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// Cuts every frames[f].geometry value out of the text (leaving null in its place) and reads
// it with the scanner; the rest, a few kilobytes, goes to the JSON library.
std::string withoutPoints(std::string_view text, const std::string& shown, std::vector<std::optional<Points>>& points) {
    std::string rest;
    // Grows and shrinks together with `keys`, so keys[d] belongs to the container open[d].
    std::vector<char> open;        // '{' and '['
    std::vector<std::string> keys; // per open container: the last key seen in it
    std::string lastString;
    std::size_t copied = 0, frameIndex = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            // Strings are skipped whole, so brackets and colons inside them are not taken for
            // structure. A backslash steps over two characters, which keeps an escaped quote from
            // ending the string; j can then pass the end of an unterminated text, hence the min
            // below.
            std::size_t j = i + 1;
            while (j < text.size() && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
            lastString.assign(text.substr(i + 1, std::min(j, text.size()) - i - 1));
            i = j;
        } else if (c == ':') {
            // Only a colon makes the last string a key; a string value is overwritten by the next
            // key before a colon is reached.
            if (!keys.empty()) keys.back() = lastString;
        } else if (c == '[' || c == '{') {
            // Three containers are open inside a frame: the root object, its "frames" list and the
            // frame's object. Requiring this depth leaves a "geometry" key anywhere else to the
            // library.
            const bool inFrame =
                open.size() == 3 && open[0] == '{' && open[1] == '[' && open[2] == '{' && keys[0] == "frames";
            if (inFrame && c == '[' && keys[2] == "geometry") {
                PointsScanner scanner(text, i);
                try {
                    Points read = scanner.scan();
                    // Grows only as far as the last frame with geometry. Frames skipped on the way
                    // stay nullopt, and later ones have no entry at all.
                    if (points.size() <= frameIndex) points.resize(frameIndex + 1);
                    points[frameIndex] = std::move(read);
                } catch (const PointsScanner::Mismatch&) {
                    throw base::InputError(shown, "line " + std::to_string(lineOf(text, scanner.position())) +
                                                      ": frames[" + std::to_string(frameIndex) +
                                                      "].geometry is not a list of {\"points\": [[x, y, z], ...]}");
                }
                // `copied` marks how far the text has been dealt with.
                // {"frames":[{"geometry":[]}]} turns into {"frames":[{"geometry":null}]}: the part
                // before the list is copied, the list dropped, and copying resumes after it.
                rest.append(text.substr(copied, i - copied));
                rest += "null";
                copied = scanner.position();
                // One short of the block's end because the loop adds one. The block's own brackets
                // are never pushed, so the stack is unchanged by it.
                i = copied - 1;
                continue;
            }
            // Tested before the library sees the text, so nesting beyond the limit never reaches
            // its parser. The column counts from 1: with the newline at 10 and the bracket at 13
            // it is 3.
            if (open.size() >= static_cast<std::size_t>(base::kMostJsonDepth)) {
                const std::size_t lineStart = text.rfind('\n', i);
                const std::size_t column = lineStart == std::string_view::npos ? i + 1 : i - lineStart;
                throw base::InputError(shown, "not valid JSON: " + base::tooDeepMessage({lineOf(text, i), column}));
            }
            open.push_back(c);
            keys.emplace_back();
        } else if (c == ']' || c == '}') {
            // A stray or mismatched closer is not reported here; it stays in the remainder, where
            // the parser refuses it.
            if (!open.empty()) {
                // A frame object closing: the next one is the next frame.
                if (open.size() == 3 && c == '}' && open[1] == '[' && keys[0] == "frames") ++frameIndex;
                open.pop_back();
                keys.pop_back();
            }
        }
    }
    rest.append(text.substr(std::min(copied, text.size())));
    return rest;
}

[[noreturn]] void bad(const std::string& shown, const std::string& what) { throw base::InputError(shown, what); }

// Keeps nothing: only finds where a text stops being JSON, and how the library words it.
class FirstJsonError : public nlohmann::json_sax<Json> {
public:
    // Returning true tells the parser to go on; parse_error returns false, so the message kept is
    // that of the first error.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        m_message = base::jsonReaderMessage(e);
        return false;
    }

    const std::string& message() const { return m_message; }

private:
    std::string m_message;
};

// The library's error for the text as written: the text it parsed has lost its point blocks,
// and with them the lines and columns of everything after the first. Read again without
// keeping anything, which costs nothing beside a report that is not JSON.
std::string errorAsWritten(std::string_view text, const Json::exception& cutError) {
    FirstJsonError first;
    Json::sax_parse(text.begin(), text.end(), &first);
    // An empty message means the full text raised no error of its own, and the cut text's error is
    // the only one to give.
    return first.message().empty() ? base::jsonReaderMessage(cutError) : first.message();
}

} // namespace

// The points are scanned before anything else, so a malformed geometry block is reported ahead of
// a wrong format or broken JSON elsewhere. Frames come back in the order of the file, not sorted
// by number.
std::vector<ReportFrame> readReport(std::string_view text, const std::string& shown) {
    std::vector<std::optional<Points>> points;
    const std::string rest = withoutPoints(text, shown, points);
    Json root;
    try {
        root = Json::parse(rest);
    } catch (const Json::exception& e) {
        bad(shown, "not valid JSON: " + errorAsWritten(text, e));
    }
    const std::string format = std::string("\"") + kReportFormat + "\"";
    // contains() comes before each [] because [] on this non-const object would insert a missing
    // key.
    if (!root.is_object() || !root.contains("format")) bad(shown, "not a lidmorph report: no \"format\"");
    if (root["format"] != kReportFormat) {
        bad(shown,
            "format " + base::jsonExcerpt(root["format"]) + " is not " + format + ", the format this version reads");
    }
    if (!root.contains("frames") || !root["frames"].is_array()) bad(shown, "\"frames\" must be a list of frames");

    std::vector<ReportFrame> frames;
    std::set<int> seen;
    const Json& list = root["frames"];
    for (std::size_t f = 0; f < list.size(); ++f) {
        const std::string where = "frames[" + std::to_string(f) + "]";
        // Const, so [] with an absent key would be undefined behaviour; each check below must
        // therefore test contains() first.
        const Json& entry = list[f];
        if (!entry.is_object()) bad(shown, where + " must be an object");
        ReportFrame frame;
        // Compared as long long before narrowing to int, so 3000000000 is refused instead of
        // becoming some other frame number.
        if (!entry.contains("frame") || !entry["frame"].is_number_integer() || entry["frame"].get<long long>() < 1 ||
            entry["frame"].get<long long>() > std::numeric_limits<int>::max()) {
            bad(shown, where + ".frame must be a frame number, from 1");
        }
        frame.frame = entry["frame"].get<int>();
        if (!seen.insert(frame.frame).second) bad(shown, where + ": frame " + std::to_string(frame.frame) + " twice");
        if (!entry.contains("messages") || !entry["messages"].is_array())
            bad(shown, where + ".messages must be a list");
        for (const Json& message : entry["messages"]) {
            if (!message.is_string()) bad(shown, where + ".messages must be a list of strings");
            frame.messages.push_back(message.get<std::string>());
        }
        if (!entry.contains("computeDisplacements") || !entry["computeDisplacements"].is_number_integer()) {
            bad(shown, where + ".computeDisplacements must be 0 or 1");
        }
        frame.computeDisplacements = entry["computeDisplacements"].get<int>();
        if (!entry.contains("maxDisplacement") || !entry["maxDisplacement"].is_object()) {
            bad(shown, where + ".maxDisplacement must be an object of index: value");
        }
        for (const auto& element : entry["maxDisplacement"].items()) {
            unsigned int index = 0;
            const std::string& key = element.key();
            // The whole key must be digits of an unsigned int: "12x" stops short of the end and
            // "-1" does not parse.
            const std::from_chars_result parsed = std::from_chars(key.data(), key.data() + key.size(), index);
            if (key.empty() || parsed.ec != std::errc() || parsed.ptr != key.data() + key.size() ||
                !(element.value().is_number() || element.value().is_null())) {
                bad(shown, where + ".maxDisplacement: " + base::quoteInput(key) + " is not an index with a number");
            }
            frame.maxDisplacement.emplace_back(index, element.value().is_null()
                                                          ? std::numeric_limits<double>::quiet_NaN()
                                                          : element.value().get<double>());
        }
        // The library orders object keys as text, with "10" before "2"; this puts them in numeric
        // order.
        std::sort(frame.maxDisplacement.begin(), frame.maxDisplacement.end());
        if (entry.contains("geometry")) {
            // The key is there but no block was cut out for it, as when its value is a number or
            // null instead of a list. A non-object entry would shift the indexes, but it has
            // already been refused above.
            if (f >= points.size() || !points[f]) bad(shown, where + ".geometry must be a list of {\"points\": [...]}");
            frame.points = std::move(*points[f]);
        }
        frames.push_back(std::move(frame));
    }
    return frames;
}

} // namespace report
