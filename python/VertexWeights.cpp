/*
 * Reads and writes per-vertex weights as flat arrays, while the node keeps them as array elements
 * by vertex id. The painted weights of a geometry and the weights of a target share one reader and
 * one writer, with a MapKind telling them apart. Reading fills the gaps between elements with 1.
 * Writing converts and checks the Python value first, then takes the node, compares the length,
 * replaces the elements and notes the edit, so a refused value leaves the map as it was.
 */
#include "python/VertexWeights.h"

#include "python/DriverAccess.h"
#include "python/PythonErrors.h"
#include "meshio/NumberFormat.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace lidmorph_python {

namespace driver = lidhost::driver;
namespace py = pybind11;

namespace {

// What the two maps differ in: their plug, their words, and the geometry that gives the length.
struct MapKind {
    std::string plug;  // weightList[0].weights
    std::string named; // "the weights of geometry 0"
    std::string owner; // "inputTarget[1]"
    bool targets;      // by vertex id on every geometry
};

// owner stays empty because wrongLength names a painted map by its geometry index.
MapKind paintedWeights(long long geometry) {
    requireGeometryIndex(geometry, "geometry");
    return {"weightList[" + std::to_string(geometry) + "].weights",
            "the weights of geometry " + std::to_string(geometry), "", false};
}

MapKind targetWeights(long long index) {
    // The index arrives as a long long so that -1 or 4294967296 is refused here instead of
    // wrapping to another element.
    if (index < 0 || index > UINT_MAX)
        throw BadArgument("index " + std::to_string(index) + " is not an inputTarget index (0 or more)");
    const std::string target = "inputTarget[" + std::to_string(index) + "]";
    return {target + ".targetWeights", "the weights of " + target, target, true};
}

// The length of the map as the pass reads it: the vertex count of the geometry it is read on.
std::optional<int> knownLength(const NodeObject& node, const MapKind& map, long long geometry) {
    // An empty result sets no limit: a write then takes an array of any length, and a read goes by
    // the elements. The geometry argument counts for painted maps alone.
    return map.targets ? node.largestVertexCount() : node.vertexCount(static_cast<unsigned int>(geometry));
}

// "3 weights for geometry 0, which has 4 vertices".
std::string wrongLength(const MapKind& map, long long geometry, std::size_t given, int known) {
    const std::string head = std::to_string(given) + (given == 1 ? " weight for " : " weights for ");
    const std::string vertices = std::to_string(known) + (known == 1 ? " vertex" : " vertices");
    // One weight for target 1 on a node whose largest geometry has 4 vertices reads "1 weight for
    // inputTarget[1], and the largest geometry the node deforms has 4 vertices".
    if (map.targets) return head + map.owner + ", and the largest geometry the node deforms has " + vertices;
    return head + "geometry " + std::to_string(geometry) + ", which has " + vertices;
}

// Runs call on the node and turns what the driver refuses into a ValueError. The caller must
// already hold the driver, as readMap and writeMap do. lockedNode stands outside the try, so a
// failure there keeps its own type.
template <class Call> auto onMap(NodeObject& node, Call call) {
    driver::Node& n = node.lockedNode();
    try {
        return call(n);
    } catch (const driver::Error& e) {
        throw BadArgument(e.what());
    }
}

py::array_t<float> readMap(NodeObject& node, const MapKind& map, long long geometry, py::handle count) {
    std::optional<long long> given;
    if (!count.is_none()) {
        given = count.cast<long long>();
        // Stops a negative or huge count before it becomes an array size.
        if (*given < 0 || *given > INT_MAX) throw BadArgument("count " + std::to_string(*given) + " is not a length");
    }
    std::vector<std::pair<unsigned int, double>> elements;
    std::optional<int> known;
    {
        // Elements and vertex count are read under one access, so they belong to the same state of
        // the node; the numpy array is made after it ends.
        DriverAccess access;
        elements = onMap(node, [&](driver::Node& n) { return driver::getElements(n, map.plug); });
        known = knownLength(node, map, geometry);
    }
    // A given count wins over the known vertex count, and that over the elements. With neither,
    // elements at 0 and 5 give length 6, which relies on the last element having the highest id.
    const long long length = given              ? *given
                             : known            ? *known
                             : elements.empty() ? 0
                                                : static_cast<long long>(elements.back().first) + 1;
    py::array_t<float> array(static_cast<py::ssize_t>(length));
    float* values = array.mutable_data();
    // A vertex without an element reads 1: no weight painted, or none set for the target.
    std::fill(values, values + length, 1.0f);
    for (const auto& [id, value] : elements) {
        // A count shorter than the map cuts it: with count 3, an element at id 5 is left out.
        if (id < length) values[id] = static_cast<float>(value);
    }
    return array;
}

std::vector<double> numbersOf(py::handle weights, const MapKind& map) {
    const std::string expected = map.named + " are a list of numbers by vertex id";
    const py::array array = py::array::ensure(weights);
    // ensure gives an empty handle instead of throwing when numpy cannot convert the value, and
    // '?' sends that to the error below. Floats and signed or unsigned integers pass; bool,
    // complex, text and object arrays do not. An empty list becomes a float array of length 0 and
    // passes.
    const char kind = array ? array.dtype().kind() : '?';
    if (kind != 'f' && kind != 'i' && kind != 'u') {
        throw BadArgument(expected + ", not " +
                          (py::isinstance<py::array>(weights)
                               ? "an array of " + std::string(py::str(array.dtype()))
                               : std::string(py::str(py::type::of(weights).attr("__name__")))));
    }
    // Has to come before unchecked<1>, which throws its own error for another number of
    // dimensions. A bare 0.5 ends here too, as an array of 0 dimensions.
    if (array.ndim() != 1)
        throw BadArgument(expected + ", not an array of " + std::to_string(array.ndim()) + " dimensions");
    const auto converted = py::array_t<double, py::array::forcecast>::ensure(array);
    const auto view = converted.unchecked<1>();
    std::vector<double> numbers(static_cast<std::size_t>(view.shape(0)));
    for (py::ssize_t k = 0; k < view.shape(0); ++k) {
        // For [0.5, nan] the error names position [1]. Nothing has been written to the node yet.
        if (!std::isfinite(view(k))) {
            throw BadArgument(map.named + ": [" + std::to_string(k) + "]: " + meshio::doubleText(view(k)) +
                              " is not a finite number");
        }
        numbers[static_cast<std::size_t>(k)] = view(k);
    }
    return numbers;
}

void writeMap(NodeObject& node, const MapKind& map, long long geometry, py::handle weights) {
    const std::vector<double> numbers = numbersOf(weights, map);
    driver::ElementValues elements(numbers.size());
    // Each position becomes an element, weights of 1 included: [1, 0.5] gives id 0 the value 1 and
    // id 1 the value 0.5.
    for (std::size_t k = 0; k < numbers.size(); ++k) elements[k] = {static_cast<unsigned int>(k), numbers[k]};
    // Held to the end of the function, so the plug and the notes about it change in the same turn.
    // The Python value was converted before this point.
    NodeAccess access(node.turn());
    const std::optional<int> known = knownLength(node, map, geometry);
    if (known && static_cast<long long>(numbers.size()) != *known) {
        throw BadArgument(wrongLength(map, geometry, numbers.size(), *known));
    }
    std::vector<std::string> removed;
    onMap(node, [&](driver::Node& n) {
        // Set before anything is removed: if the driver refuses, the throw skips both the removals
        // and the notes.
        driver::setElements(n, map.plug, elements); // all or nothing
        // The map is the array: what lies beyond it goes.
        for (const unsigned int id : driver::elementIndices(n, map.plug)) {
            // With elements 0 to 5 on the node and 4 weights given, ids 4 and 5 are removed. An
            // empty array removes them all, and the map then reads 1 throughout.
            if (id < numbers.size()) continue;
            removed.push_back(map.plug + "[" + std::to_string(id) + "]");
            driver::removeElement(n, removed.back());
        }
    });
    // Kept as any plug set or removed by hand is, so that a scene's play sets the map again.
    node.noteSet(map.plug, scene::PlugValue::ofElements(std::move(elements)));
    // A scene's play runs the setup again before the edits, which could bring back an element past
    // the end of the map. Noting each removal takes it out again.
    for (const std::string& plug : removed) node.noteRemoval(plug);
}

} // namespace

py::array_t<float> weightMap(NodeObject& node, long long geometry, py::handle count) {
    return readMap(node, paintedWeights(geometry), geometry, count);
}

void setWeightMap(NodeObject& node, py::handle weights, long long geometry) {
    writeMap(node, paintedWeights(geometry), geometry, weights);
}

py::array_t<float> targetWeightMap(NodeObject& node, long long index, py::handle count) {
    // The 0 merely fills the geometry parameter, which a target map does not use.
    return readMap(node, targetWeights(index), 0, count);
}

void setTargetWeightMap(NodeObject& node, long long index, py::handle weights) {
    writeMap(node, targetWeights(index), 0, weights);
}

} // namespace lidmorph_python
