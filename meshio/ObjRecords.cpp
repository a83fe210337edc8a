#include "meshio/ObjReader.h"

#include "scene/Errors.h"
#include "scene/Interruption.h"
#include "meshio/NumberFormat.h"
#include "meshio/RegularFile.h"

#include <tiny_obj_loader.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace runner {

namespace driver = lidhost::driver;
using Json = nlohmann::ordered_json;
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
            lineError(file, line, "coordinate '" + printable(token) + "' does not fit single precision");
        }
        return token[0] == '-' ? -0.0 : 0.0;
    }
    if (parsed.ec != std::errc() || parsed.ptr != end)
        lineError(file, line, "coordinate '" + printable(token) + "' is not a number");
    if (!std::isfinite(value)) lineError(file, line, "coordinate '" + printable(token) + "' is not a finite number");
    if (!std::isfinite(static_cast<float>(value))) {
        lineError(file, line, "coordinate '" + printable(token) + "' does not fit single precision");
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
        lineError(file, line, "face corner '" + printable(token) + "' does not name a vertex");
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

// Line ends that the reader and tinyobjloader agree on: a carriage return only before a
// line feed or at the end, and no vertical tab or form feed, which only the former splits at.
bool plainSpacing(std::string_view text) {
    if (text.find('\v') != std::string_view::npos || text.find('\f') != std::string_view::npos) return false;
    for (std::size_t at = text.find('\r'); at != std::string_view::npos; at = text.find('\r', at + 1)) {
        if (at + 1 < text.size() && text[at + 1] != '\n') return false;
    }
    return true;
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

// The arrays of a mesh as the checked records give them.
struct MeshArrays {
    std::vector<float> points;
    std::vector<int> faceCounts, faceVertices;
    // False when the file holds something tinyobjloader could read differently from the
    // check: then it builds the mesh, as it always did.
    bool plain = true;
};

// What a part of the file holds, counted before it is read: its lines, and the vertex
// records, face records and face corners it gives if it is read without an error.
struct Counts {
    std::size_t lines = 0, vertices = 0, faces = 0, corners = 0;
};

Counts countRecords(std::string_view text) {
    Counts counts;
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

// Where a part of the file stands in it and writes what it reads.
struct Part {
    std::string_view text;
    std::size_t line = 1;
    std::size_t verticesBefore = 0, facesBefore = 0, cornersBefore = 0;
    Counts counts;
};

// Every vertex and face record of a part is checked, to say which line is wrong, and read as
// it is checked; `vertexCount` is the whole file's, which positive face indices may name.
// Returns false when the part holds what tinyobjloader may read otherwise.
bool readPart(const Part& part, const std::string& file, std::size_t vertexCount, MeshArrays& whole) {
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
                lineError(file, lineNumber, "a vertex needs x, y and z (found " + std::to_string(count) + " numbers)");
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
            if (count < 3) lineError(file, lineNumber, "a face needs at least 3 vertices");
            for (std::string_view word; words.next(word);) {
                const long index = cornerVertex(file, lineNumber, word);
                // The distance back in unsigned arithmetic: negating the most negative long overflows.
                const std::size_t magnitude =
                    index > 0 ? static_cast<std::size_t>(index) : std::size_t(0) - static_cast<std::size_t>(index);
                const bool valid = index > 0 ? magnitude <= vertexCount : magnitude <= verticesSoFar;
                if (!valid) {
                    lineError(file, lineNumber,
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
            if (!keyword) lineError(file, lineNumber, "'" + printable(record) + "' is not an OBJ record");
            // Lines, points and skin weights tinyobjloader reads, and may refuse.
            plain &= record != "l" && record != "p" && record != "vw";
        }
    };
    eachLine(text, part.line, [&](std::size_t lineNumber, const char* at, const char* lineEnd, const char* end) {
        try {
            readLine(lineNumber, at, lineEnd, end);
        } catch (const InputError&) {
            // A file whose lines end in a carriage return alone is one long line here: say so,
            // rather than what that line seems to hold.
            const char* cr = static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(lineEnd - at)));
            if (cr && cr + 1 < lineEnd) {
                lineError(file, lineNumber,
                          "lines end in a carriage return alone (\\r, as on old Macs); an OBJ file's lines end in "
                          "\\n or \\r\\n");
            }
            throw;
        }
    });
    return plain;
}

// A large file is read in parts of whole lines, each on a thread of its own; what the
// parts read is joined in order, and the first error in the file is the one reported.
std::atomic<std::size_t> g_partBytes{std::size_t(1) << 20};
constexpr std::size_t kMostParts = 16;

std::vector<std::string_view> linesInParts(std::string_view text) {
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t count = std::min({kMostParts, threads, text.size() / g_partBytes + 1});
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (std::size_t p = 1; p <= count && from < text.size(); ++p) {
        std::size_t to = p == count ? text.size() : text.find('\n', std::max(from, text.size() / count * p));
        to = to == std::string_view::npos ? text.size() : std::min(text.size(), to + 1);
        parts.push_back(text.substr(from, to - from));
        from = to;
    }
    return parts;
}

// work(0) .. work(count - 1), each but the first on a thread of its own (signals held off
// them, so that they reach the command's thread); a thread the system refuses runs here.
template <class Work> void inParallel(std::size_t count, Work work) {
    std::vector<std::thread> threads;
    {
        const InterruptionsHeld held;
        for (std::size_t p = 1; p < count; ++p) {
            try {
                threads.emplace_back(work, p);
            } catch (const std::system_error&) {
                work(p);
            }
        }
    }
    if (count > 0) work(0);
    for (std::thread& thread : threads) thread.join();
}

// The first `size` bytes of a file in shares read side by side, which the system copies out of
// its cache faster than one read does. False when a share comes short or fails: the caller then
// reads the file the plain way, which says why.
bool readShares(int fd, char* bytes, std::size_t size) {
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t count = std::min({kMostParts, threads, size / g_partBytes + 1});
    std::vector<char> whole(count, 0);
    inParallel(count, [&](std::size_t p) {
        std::size_t at = size / count * p;
        const std::size_t end = p + 1 == count ? size : size / count * (p + 1);
        while (at < end) {
            const ssize_t got = ::pread(fd, bytes + at, end - at, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return;
            at += static_cast<std::size_t>(got);
        }
        whole[p] = 1;
    });
    return std::find(whole.begin(), whole.end(), 0) == whole.end();
}

// Reads and checks the whole file. Returns the number of vertices.
std::size_t readRecords(std::string_view text, const std::string& file, MeshArrays& mesh) {
    std::vector<Part> parts;
    for (const std::string_view piece : linesInParts(text)) {
        parts.emplace_back();
        parts.back().text = piece;
    }
    inParallel(parts.size(), [&](std::size_t p) { parts[p].counts = countRecords(parts[p].text); });
    Counts total;
    for (Part& part : parts) {
        part.line = total.lines + 1;
        part.verticesBefore = total.vertices;
        part.facesBefore = total.faces;
        part.cornersBefore = total.corners;
        total.lines += part.counts.lines;
        total.vertices += part.counts.vertices;
        total.faces += part.counts.faces;
        total.corners += part.counts.corners;
    }
    // The host's meshes count in int; a face index past it would wrap.
    const std::size_t most = static_cast<std::size_t>(std::numeric_limits<int>::max());
    if (total.vertices > most || total.faces > most || total.corners > most) {
        throw InputError(file, "more vertices, faces or face corners than a mesh may hold (" + std::to_string(most) +
                                   " each)");
    }
    // Sized here, so that the parts' threads allocate nothing.
    mesh.points.resize(total.vertices * 3);
    mesh.faceCounts.resize(total.faces);
    mesh.faceVertices.resize(total.corners);
    std::vector<char> plain(parts.size(), 1);
    std::vector<std::exception_ptr> errors(parts.size());
    inParallel(parts.size(), [&](std::size_t p) {
        try {
            const bool plainRecords = readPart(parts[p], file, total.vertices, mesh);
            // Parts end after a line feed, so a carriage return is never split from its own.
            plain[p] = plainRecords && plainSpacing(parts[p].text);
        } catch (...) {
            errors[p] = std::current_exception();
        }
    });
    // The first error in the file: parts before it read without one.
    for (const std::exception_ptr& error : errors) {
        if (error) std::rethrow_exception(error);
    }
    mesh.plain = std::find(plain.begin(), plain.end(), 0) == plain.end();
    return total.vertices;
}

// The way every mesh was once built: tinyobjloader on the checked text.
driver::Mesh tinyobjMesh(std::string_view text, const std::string& shownPath, std::size_t vertexCount) {
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warning, error;
    std::istringstream stream{std::string(text)};
    // No material reader: a mesh file never makes the command open another file.
    const bool loaded = tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, &stream, nullptr,
                                         /*triangulate=*/false);
    if (!loaded || attrib.vertices.size() != vertexCount * 3) {
        throw InputError(shownPath,
                         "not a readable OBJ mesh" + (error.empty() ? std::string() : ": " + printable(error)));
    }
    std::vector<std::array<double, 3>> points(vertexCount);
    for (std::size_t v = 0; v < vertexCount; ++v) {
        points[v] = {attrib.vertices[v * 3], attrib.vertices[v * 3 + 1], attrib.vertices[v * 3 + 2]};
    }
    std::vector<std::vector<int>> faces;
    for (const tinyobj::shape_t& shape : shapes) {
        std::size_t at = 0;
        for (const unsigned int count : shape.mesh.num_face_vertices) {
            std::vector<int> face;
            for (std::size_t c = 0; c < count; ++c) face.push_back(shape.mesh.indices[at + c].vertex_index);
            faces.push_back(std::move(face));
            at += count;
        }
    }
    try {
        return driver::Mesh::fromPoints(points, faces);
    } catch (const driver::Error& e) {
        throw InputError(shownPath, e.what());
    }
}

std::array<double, 3> pointFrom(const Json& point, std::size_t index) {
    const std::string where = "points[" + std::to_string(index) + "]";
    if (!point.is_array() || point.size() != 3) throw BadValue(where + ": a point is a list of three numbers");
    std::array<double, 3> p{};
    for (std::size_t c = 0; c < 3; ++c) {
        if (!point[c].is_number()) throw BadValue(where + ": a point is a list of three numbers");
        p[c] = point[c].get<double>();
        if (!std::isfinite(static_cast<float>(p[c]))) {
            throw BadValue(where + ": " + printable(point[c].dump()) + " does not fit single precision");
        }
    }
    return p;
}

std::vector<int> faceFrom(const Json& face, std::size_t index) {
    const std::string where = "faces[" + std::to_string(index) + "]";
    if (!face.is_array()) throw BadValue(where + ": a face is a list of point indices");
    std::vector<int> corners;
    for (const Json& corner : face) {
        if (!corner.is_number_integer() || corner.get<long long>() < 0 ||
            corner.get<long long>() > std::numeric_limits<int>::max()) {
            throw BadValue(where + ": " + printable(corner.dump()) + " is not a point index");
        }
        corners.push_back(corner.get<int>());
    }
    return corners;
}

} // namespace

std::size_t objPartBytes() { return g_partBytes; }

void setObjPartBytes(std::size_t bytes) { g_partBytes = std::max<std::size_t>(bytes, 1); }

driver::Mesh readObjMesh(const std::filesystem::path& path, const std::string& shownPath) {
    std::optional<RegularFile> file;
    try {
        file.emplace(path);
    } catch (const FileUnreadable& e) {
        throw MeshFileUnreadable(e.what());
    }
    const int fd = file->descriptor();
    // Read whole with plain reads: a mapping would end the process if the file shrank meanwhile.
    std::size_t capacity = file->size();
    std::unique_ptr<char[]> bytes(new char[capacity + 1]);
    std::size_t size = 0;
    // Read from the start again, plainly, unless the shares came whole; either way read on
    // to the end, in case the file grew.
    if (capacity > 0 && readShares(fd, bytes.get(), capacity) &&
        ::lseek(fd, static_cast<off_t>(capacity), SEEK_SET) == static_cast<off_t>(capacity)) {
        size = capacity;
    }
    for (;;) {
        if (size == capacity + 1) {
            // The file grew since: read on into a larger buffer.
            std::unique_ptr<char[]> larger(new char[2 * capacity + 2]);
            std::memcpy(larger.get(), bytes.get(), size);
            bytes = std::move(larger);
            capacity = 2 * capacity + 1;
        }
        const ssize_t got = ::read(fd, bytes.get() + size, capacity + 1 - size);
        if (got == 0) break;
        if (got < 0) {
            const int error = errno;
            if (error == EINTR) {
                stopIfInterrupted();
                continue;
            }
            throw MeshFileUnreadable(std::strerror(error));
        }
        size += static_cast<std::size_t>(got);
    }
    file.reset();
    return readObjText(std::string_view(bytes.get(), size), shownPath);
}

driver::Mesh readObjText(std::string_view text, const std::string& shownPath) {
    MeshArrays arrays;
    const std::size_t vertexCount = readRecords(text, shownPath, arrays);
    if (!arrays.plain) return tinyobjMesh(text, shownPath, vertexCount);
    try {
        return driver::Mesh::fromArrays(std::move(arrays.points), std::move(arrays.faceCounts),
                                        std::move(arrays.faceVertices));
    } catch (const driver::Error& e) {
        throw InputError(shownPath, e.what());
    }
}

driver::Mesh inlineMesh(const Json& value) {
    if (!value.is_object()) throw BadValue("a mesh is an OBJ file name or {\"points\": [...], \"faces\": [...]}");
    for (const auto& item : value.items()) {
        if (item.key() != "points" && item.key() != "faces") {
            throw BadValue("unknown key " + quoteInput(item.key()) + " in an inline mesh (it takes points and faces)");
        }
    }
    if (!value.contains("points") || !value["points"].is_array()) {
        throw BadValue("an inline mesh needs \"points\": a list of [x, y, z]");
    }
    std::vector<std::array<double, 3>> points;
    for (std::size_t p = 0; p < value["points"].size(); ++p) points.push_back(pointFrom(value["points"][p], p));
    std::vector<std::vector<int>> faces;
    if (value.contains("faces")) {
        if (!value["faces"].is_array()) throw BadValue("\"faces\" is a list of faces");
        for (std::size_t f = 0; f < value["faces"].size(); ++f) faces.push_back(faceFrom(value["faces"][f], f));
    }
    try {
        return driver::Mesh::fromPoints(points, faces);
    } catch (const driver::Error& e) {
        throw BadValue(e.what());
    }
}

void writeObjPoint(TextOutput& out, const std::array<float, 3>& point) {
    out.put(3 * kNumberChars + 8, [&](char* at) {
        *at++ = 'v';
        for (float c : point) {
            *at++ = ' ';
            at = floatText(at, c);
        }
        *at++ = '\n';
        return at;
    });
}

void writeObjPoints(TextOutput& out, const std::vector<std::array<float, 3>>& points) {
    for (const auto& p : points) writeObjPoint(out, p);
}

void writeObjFaces(TextOutput& out, const std::vector<int>& faceCounts, const std::vector<int>& faceVertices) {
    const int* corner = faceVertices.data();
    for (const int count : faceCounts) {
        // A face line at a time: 'f', and a space and at most 11 characters per corner.
        out.put(2 + 12 * static_cast<std::size_t>(count), [&](char* at) {
            *at++ = 'f';
            for (const int* const end = corner + count; corner < end; ++corner) {
                *at++ = ' ';
                at = std::to_chars(at, at + 11, *corner + 1).ptr;
            }
            *at++ = '\n';
            return at;
        });
    }
}

void writeObj(TextOutput& out, const std::string& comment, const std::vector<std::array<float, 3>>& points,
              const std::vector<int>& faceCounts, const std::vector<int>& faceVertices) {
    out << "# " << comment << '\n';
    writeObjPoints(out, points);
    writeObjFaces(out, faceCounts, faceVertices);
}

void writeObj(TextOutput& out, const std::string& comment, const std::vector<std::array<float, 3>>& points,
              const std::vector<std::vector<int>>& faces) {
    std::vector<int> counts, corners;
    for (const std::vector<int>& face : faces) {
        counts.push_back(static_cast<int>(face.size()));
        corners.insert(corners.end(), face.begin(), face.end());
    }
    writeObj(out, comment, points, counts, corners);
}

} // namespace runner
