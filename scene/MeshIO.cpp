/*
 * Reads meshes from OBJ text or inline JSON and writes them back as OBJ. OBJ text goes through two
 * readers: a strict pass over the records that can name the bad line, then tinyobjloader, whose
 * vertex count must agree with the first pass. Both sources end in lists of points and 0-based
 * faces given to the driver's mesh builder. Errors in OBJ text carry the shown path, while errors
 * in inline JSON are BadValue and leave the place to the caller.
 */
#include "scene/MeshIO.h"

#include "scene/Errors.h"
#include "scene/NumberFormat.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace runner {

namespace driver = lidhost::driver;
using Json = nlohmann::ordered_json;
using lidhost::driver::printable;

namespace {

// Splits at any run of white space. A carriage return counts as white space, so files with CRLF
// line ends give the same words although they are read in binary.
std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> result;
    std::istringstream in(line);
    for (std::string token; in >> token;) result.push_back(token);
    return result;
}

[[noreturn]] void lineError(const std::string& file, std::size_t line, const std::string& what) {
    throw InputError(file, "line " + std::to_string(line) + ": " + what);
}

// A coordinate must be a number that a float can hold, as the host stores mesh points.
void checkCoordinate(const std::string& file, std::size_t line, const std::string& token) {
    // Parsed as a double first, so that a number too large for a float can be told from text that
    // is no number.
    double value = 0.0;
    const char* end = token.data() + token.size();
    const std::from_chars_result parsed = std::from_chars(token.data(), end, value);
    // Beyond even a double's range, such as 1e400.
    if (parsed.ec == std::errc::result_out_of_range) {
        lineError(file, line, "coordinate '" + printable(token) + "' does not fit single precision");
    }
    // from_chars stops at the first character it cannot use, so 1.5x parses as 1.5 and only the
    // end pointer shows the rest. It takes no leading plus sign either, so +1 is refused.
    if (parsed.ec != std::errc() || parsed.ptr != end)
        lineError(file, line, "coordinate '" + printable(token) + "' is not a number");
    // from_chars accepts the words inf and nan, which would otherwise pass as coordinates.
    if (!std::isfinite(value)) lineError(file, line, "coordinate '" + printable(token) + "' is not a finite number");
    // Catches what a double holds and a float does not: 1e39 becomes infinity in the cast.
    if (!std::isfinite(static_cast<float>(value))) {
        lineError(file, line, "coordinate '" + printable(token) + "' does not fit single precision");
    }
}

// The vertex part of a face corner (v, v/vt, v//vn or v/vt/vn): 1-based, or negative for
// "counted back from the last vertex so far", as OBJ defines it.
long cornerVertex(const std::string& file, std::size_t line, const std::string& token) {
    // 7/2/3 gives 7, and a token without a slash is taken whole. /2 gives an empty string, refused
    // below. The texture and normal parts are not checked.
    const std::string vertex = token.substr(0, token.find('/'));
    long index = 0;
    const char* end = vertex.data() + vertex.size();
    const std::from_chars_result parsed = std::from_chars(vertex.data(), end, index);
    if (vertex.empty() || parsed.ec != std::errc() || parsed.ptr != end || index == 0) {
        lineError(file, line, "face corner '" + printable(token) + "' does not name a vertex");
    }
    return index;
}

// tinyobjloader reads an unreadable number as 0 and takes faces as they come, so every
// vertex and face record is checked first, to say which line is wrong.
std::size_t checkRecords(const std::string& text, const std::string& file) {
    std::vector<std::string> lines;
    {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    // Vertices are counted in a pass of their own because a face may name one that is defined
    // further down.
    std::size_t vertexCount = 0;
    for (const std::string& line : lines) {
        const std::vector<std::string> words = tokens(line);
        if (!words.empty() && words[0] == "v") ++vertexCount;
    }
    std::size_t verticesSoFar = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::size_t lineNumber = n + 1;
        std::string line = lines[n];
        // Drops a trailing comment, so its words are not taken for coordinates or corners.
        line = line.substr(0, line.find('#'));
        const std::vector<std::string> words = tokens(line);
        if (words.empty()) continue;
        const std::string& record = words[0];
        if (record == "v") {
            // x y z, with an optional w or an optional colour, as tinyobjloader accepts them.
            const std::size_t count = words.size() - 1;
            if (count != 3 && count != 4 && count != 6 && count != 7) {
                lineError(file, lineNumber, "a vertex needs x, y and z (found " + std::to_string(count) + " numbers)");
            }
            for (std::size_t w = 1; w < words.size(); ++w) checkCoordinate(file, lineNumber, words[w]);
            ++verticesSoFar;
        } else if (record == "f") {
            if (words.size() < 4) lineError(file, lineNumber, "a face needs at least 3 vertices");
            for (std::size_t w = 1; w < words.size(); ++w) {
                const long index = cornerVertex(file, lineNumber, words[w]);
                // A positive index is held against the whole file, a negative one against the
                // vertices above the face. In a file of 4 vertices, a face placed after the second
                // may name 4, but not -3, which would point before the first.
                const bool valid = index > 0 ? static_cast<std::size_t>(index) <= vertexCount
                                             : static_cast<std::size_t>(-index) <= verticesSoFar;
                if (!valid) {
                    lineError(file, lineNumber,
                              "face names vertex " + std::to_string(index) + " of " +
                                  std::to_string(index > 0 ? vertexCount : verticesSoFar));
                }
            }
        } else {
            // Other records pass on the look of their first word alone: usemtl and vn do, Vertex
            // and 12 do not. This stops a file of some other format at its first odd line, where
            // the loader could skip it and return an empty mesh.
            const bool keyword =
                std::all_of(record.begin(), record.end(),
                            [](unsigned char c) { return std::islower(c) || std::isdigit(c) || c == '_'; }) &&
                std::islower(static_cast<unsigned char>(record[0]));
            if (!keyword) lineError(file, lineNumber, "'" + printable(record) + "' is not an OBJ record");
        }
    }
    // The caller compares this with what the loader read.
    return vertexCount;
}

std::array<double, 3> pointFrom(const Json& point, std::size_t index) {
    const std::string where = "points[" + std::to_string(index) + "]";
    if (!point.is_array() || point.size() != 3) throw BadValue(where + ": a point is a list of three numbers");
    std::array<double, 3> p{};
    for (std::size_t c = 0; c < 3; ++c) {
        if (!point[c].is_number()) throw BadValue(where + ": a point is a list of three numbers");
        p[c] = point[c].get<double>();
        // Tested as a float, the form the mesh will hold, though the double is what is passed on.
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
        // The sign and range tests come before the conversion to int below, which would silently
        // wrap 4294967296 to 0.
        if (!corner.is_number_integer() || corner.get<long long>() < 0 ||
            corner.get<long long>() > std::numeric_limits<int>::max()) {
            throw BadValue(where + ": " + printable(corner.dump()) + " is not a point index");
        }
        corners.push_back(corner.get<int>());
    }
    return corners;
}

} // namespace

// `path` is what is opened; `shownPath` only appears in messages about the content. Failure to
// open or read is a MeshFileUnreadable with the system's reason, kept apart from a file that is
// read but wrong.
driver::Mesh readObjMesh(const std::filesystem::path& path, const std::string& shownPath) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw MeshFileUnreadable(std::strerror(errno));
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) throw MeshFileUnreadable(std::strerror(errno));
    return readObjText(buffer.str(), shownPath);
}

driver::Mesh readObjText(const std::string& text, const std::string& shownPath) {
    // Must run before the loader, which would hide the errors this reports with a line.
    const std::size_t vertexCount = checkRecords(text, shownPath);

    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warning, error;
    std::istringstream stream(text);
    // No material reader: a mesh file never makes the command open another file.
    const bool loaded = tinyobj::LoadObj(&attrib, &shapes, &materials, &warning, &error, &stream, nullptr,
                                         /*triangulate=*/false);
    // The loader's coordinates are one flat list, three to a vertex, so 8 vertices must give 24
    // values. The copy below relies on this for its indexing.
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
        // Corners of all faces in a shape lie end to end. With faces of 4 and 3 corners, the first
        // takes entries 0 to 3 and the second starts at 4. The offset restarts for each shape, but
        // the vertex indices refer to the list shared by the whole file, so shapes join without
        // renumbering.
        std::size_t at = 0;
        for (const unsigned int count : shape.mesh.num_face_vertices) {
            std::vector<int> face;
            // Already 0-based: the loader has resolved both the 1-based and the negative form.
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

driver::Mesh inlineMesh(const Json& value) {
    if (!value.is_object()) throw BadValue("a mesh is an OBJ file name or {\"points\": [...], \"faces\": [...]}");
    // Unknown keys are refused, so a misspelt "faces" is reported instead of giving a mesh without
    // faces.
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

// `comment` must be a single line, as only its start gets the # mark. The stream's state is not
// checked here, so the caller has to look for write errors.
void writeObj(std::ostream& out, const std::string& comment, const std::vector<std::array<float, 3>>& points,
              const std::vector<std::vector<int>>& faces) {
    out << "# " << comment << '\n';
    for (const auto& p : points) {
        out << "v " << floatText(p[0]) << ' ' << floatText(p[1]) << ' ' << floatText(p[2]) << '\n';
    }
    for (const auto& face : faces) {
        out << 'f';
        // OBJ counts from 1, so the face 0 1 2 is written as f 1 2 3.
        for (int corner : face) out << ' ' << corner + 1;
        out << '\n';
    }
}

} // namespace runner
