/*
 * Turns the inline mesh object of a scene into a driver mesh and refuses a wrong shape with
 * BadValue, naming a bad point or face by its index. inlineMesh checks the keys, reads the entries
 * through pointFrom and faceFrom, and leaves the building to Mesh::fromPoints.
 */
#include "scene/InlineMesh.h"

#include "base/Errors.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace scene {

namespace driver = lidhost::driver;
using Json = nlohmann::ordered_json;
using lidhost::driver::printable;

namespace {

std::array<double, 3> pointFrom(const Json& point, std::size_t index) {
    const std::string where = "points[" + std::to_string(index) + "]";
    if (!point.is_array() || point.size() != 3) throw base::BadValue(where + ": a point is a list of three numbers");
    std::array<double, 3> p{};
    for (std::size_t c = 0; c < 3; ++c) {
        if (!point[c].is_number()) throw base::BadValue(where + ": a point is a list of three numbers");
        p[c] = point[c].get<double>();
        // The test is on the float that the number will become: 1e39 is finite as a double but
        // infinite in single precision. The double itself is what is returned.
        if (!std::isfinite(static_cast<float>(p[c]))) {
            throw base::BadValue(where + ": " + printable(point[c].dump()) + " does not fit single precision");
        }
    }
    return p;
}

std::vector<int> faceFrom(const Json& face, std::size_t index) {
    const std::string where = "faces[" + std::to_string(index) + "]";
    if (!face.is_array()) throw base::BadValue(where + ": a face is a list of point indices");
    std::vector<int> corners;
    for (const Json& corner : face) {
        // An index of 2 passes but 2.0 does not. The range is tested as long long before
        // narrowing, so 2147483648 is refused and does not wrap to a negative int.
        if (!corner.is_number_integer() || corner.get<long long>() < 0 ||
            corner.get<long long>() > std::numeric_limits<int>::max()) {
            throw base::BadValue(where + ": " + printable(corner.dump()) + " is not a point index");
        }
        corners.push_back(corner.get<int>());
    }
    // Neither the number of corners nor whether the points exist is looked at here; an empty list
    // passes.
    return corners;
}

} // namespace

driver::Mesh inlineMesh(const Json& value) {
    if (!value.is_object()) throw base::BadValue("a mesh is an OBJ file name or {\"points\": [...], \"faces\": [...]}");
    // Unknown keys are refused so that a misspelt "face" is an error and not a mesh that silently
    // has no faces.
    for (const auto& item : value.items()) {
        if (item.key() != "points" && item.key() != "faces") {
            throw base::BadValue("unknown key " + base::quoteInput(item.key()) +
                                 " in an inline mesh (it takes points and faces)");
        }
    }
    if (!value.contains("points") || !value["points"].is_array()) {
        throw base::BadValue("an inline mesh needs \"points\": a list of [x, y, z]");
    }
    std::vector<std::array<double, 3>> points;
    for (std::size_t p = 0; p < value["points"].size(); ++p) points.push_back(pointFrom(value["points"][p], p));
    std::vector<std::vector<int>> faces;
    if (value.contains("faces")) {
        if (!value["faces"].is_array()) throw base::BadValue("\"faces\" is a list of faces");
        for (std::size_t f = 0; f < value["faces"].size(); ++f) faces.push_back(faceFrom(value["faces"][f], f));
    }
    // What the driver refuses is passed on as BadValue, so a caller has one type to catch for bad
    // input.
    try {
        return driver::Mesh::fromPoints(points, faces);
    } catch (const driver::Error& e) {
        throw base::BadValue(e.what());
    }
}

} // namespace scene
