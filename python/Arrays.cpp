/*
 * Converts Python values to the C++ containers the driver works with, and results back to numpy
 * arrays. Numeric input is first read as an array and its element kind checked, then its shape,
 * and only then are elements copied out; faces are instead walked as Python sequences, since their
 * lengths may differ. Input that breaks a rule ends in BadArgument with a message showing the
 * offending value, type or shape. Apart from the member range check, the functions handle Python
 * objects and so need the GIL.
 */
#include "python/Arrays.h"

#include "meshio/NumberFormat.h"
#include "python/PythonErrors.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace lidmorph_python {

namespace py = pybind11;

namespace {

// Writes a shape as Python prints a tuple: (5, 2) for two dimensions, (5,) with its trailing comma
// for one.
std::string shapeText(const py::array& array) {
    std::string text = "(";
    for (py::ssize_t d = 0; d < array.ndim(); ++d) {
        text += (d ? ", " : "") + std::to_string(array.shape(d));
    }
    return text + (array.ndim() == 1 ? ",)" : ")");
}

// numpy's own reading of the value as numbers; BadArgument saying `what` when it is not.
py::array numbersFrom(py::handle value, const std::string& what) {
    // On failure `ensure` clears the Python error and gives an empty handle, which the placeholder
    // kind '?' then sends to the refusal below. Bool, complex, string and object arrays are
    // refused there too.
    py::array array = py::array::ensure(value);
    const char kind = array ? array.dtype().kind() : '?';
    if (kind != 'f' && kind != 'i' && kind != 'u') {
        const bool isArray = py::isinstance<py::array>(value);
        // An array is described by its dtype, anything else by its Python type name, so a wrong
        // list reads as "not list".
        throw BadArgument(what + ", not " +
                          (isArray
                               ? "an array of " + std::string(py::str(py::reinterpret_borrow<py::array>(value).dtype()))
                               : std::string(py::str(py::type::of(value).attr("__name__")))));
    }
    return array;
}

// Byte order matters because the unchecked view reads memory directly: a byte-swapped float32 has
// the right kind and size but would yield wrong values.
bool nativeFloat(const py::array& array, py::ssize_t size) {
    return array.dtype().kind() == 'f' && array.itemsize() == size && array.dtype().attr("isnative").cast<bool>();
}

// Calls `take(row, column, value)` for every element of a 2-D array of numbers, read in place
// when it is native float32 or float64, through one conversion to float64 otherwise.
template <class Take> void eachElement(const py::array& array, Take take) {
    // `unchecked` with a fixed dimension count throws on any other, so callers make sure the array
    // is 2-D first.
    if (nativeFloat(array, 4)) {
        const auto view = array.unchecked<float, 2>();
        for (py::ssize_t r = 0; r < view.shape(0); ++r) {
            for (py::ssize_t c = 0; c < view.shape(1); ++c) take(r, c, static_cast<double>(view(r, c)));
        }
        return;
    }
    // float64 of any strides passes as it is; anything else is converted once.
    const auto converted = py::array_t<double, py::array::forcecast>::ensure(array);
    const auto view = converted.unchecked<2>();
    for (py::ssize_t r = 0; r < view.shape(0); ++r) {
        for (py::ssize_t c = 0; c < view.shape(1); ++c) take(r, c, view(r, c));
    }
}

} // namespace

std::vector<std::array<double, 3>> pointsFrom(py::handle value, bool finite) {
    const py::array array = numbersFrom(value, "points are an (N, 3) array of numbers");
    // An empty (0, 3) array passes and gives no points, while a plain [] has shape (0,) and is
    // refused.
    if (array.ndim() != 2 || array.shape(1) != 3) {
        throw BadArgument("points are an (N, 3) array of numbers, not shape " + shapeText(array));
    }
    std::vector<std::array<double, 3>> points(static_cast<std::size_t>(array.shape(0)));
    eachElement(array, [&](py::ssize_t r, py::ssize_t c, double v) {
        if (finite && !std::isfinite(v)) {
            throw BadArgument("points[" + std::to_string(r) + "]: " + meshio::doubleText(v) +
                              " is not a finite number");
        }
        // A double can be finite and still too large for a float: 1e39 passes the test above but
        // becomes infinity here. The stored value keeps its double precision.
        if (finite && !std::isfinite(static_cast<float>(v))) {
            throw BadArgument("points[" + std::to_string(r) + "]: " + meshio::doubleText(v) +
                              " does not fit single precision");
        }
        points[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = v;
    });
    return points;
}

// Face lengths are free and corner order is kept. The number of points is not passed in, so an
// index is checked against the range of int, not against the mesh.
std::vector<std::vector<int>> facesFrom(py::handle value) {
    std::vector<std::vector<int>> faces;
    if (value.is_none()) return faces;
    // An (F, k) array of indices reads like a list of lists.
    const py::object list =
        py::isinstance<py::array>(value) ? value.attr("tolist")() : py::reinterpret_borrow<py::object>(value);
    // A str is itself a Python sequence, so it has to be excluded by name, here and for each face.
    if (!py::isinstance<py::sequence>(list) || py::isinstance<py::str>(list)) {
        throw BadArgument("faces are a list of faces, each a list of point indices");
    }
    const py::sequence sequence = list;
    for (std::size_t f = 0; f < sequence.size(); ++f) {
        const std::string where = "faces[" + std::to_string(f) + "]";
        const py::object face = sequence[f];
        if (!py::isinstance<py::sequence>(face) || py::isinstance<py::str>(face)) {
            throw BadArgument(where + ": a face is a list of point indices");
        }
        std::vector<int> corners;
        for (const py::handle corner : face) {
            // Python's bool is a kind of int, so True would otherwise pass as index 1.
            // PyIndex_Check admits numpy integers as well as int, but not floats: 2.0 is refused.
            const bool whole = !py::isinstance<py::bool_>(corner) && PyIndex_Check(corner.ptr());
            long long index = -1;
            if (whole) {
                index = PyLong_AsLongLong(py::reinterpret_steal<py::object>(PyNumber_Index(corner.ptr())).ptr());
                // An index too large for long long, such as 2**70, leaves a Python error set. It
                // must be cleared before going on; the -1 then leads to the BadArgument below,
                // which quotes the corner.
                if (PyErr_Occurred()) {
                    PyErr_Clear();
                    index = -1;
                }
            }
            if (!whole || index < 0 || index > INT_MAX) {
                throw BadArgument(where + ": " + std::string(py::repr(corner)) + " is not a point index");
            }
            corners.push_back(static_cast<int>(index));
        }
        faces.push_back(std::move(corners));
    }
    return faces;
}

MMatrix matrixFrom(py::handle value) {
    const std::string expected = "a matrix is 16 numbers, row by row, or a 4x4 array";
    py::array array = numbersFrom(value, expected);
    // With 16 elements in two dimensions, 4 rows imply 4 columns. A (2, 8) or (16, 1) array is
    // refused rather than silently rearranged.
    if (array.size() != 16 || (array.ndim() != 1 && (array.ndim() != 2 || array.shape(0) != 4))) {
        throw BadArgument(expected + ", not shape " + shapeText(array));
    }
    // numpy reshapes in row order whatever the memory layout, so element 12 of a flat list lands
    // at row 3, column 0, where the translation starts.
    array = array.attr("reshape")(4, 4);
    MMatrix matrix;
    eachElement(array, [&](py::ssize_t r, py::ssize_t c, double v) {
        if (!std::isfinite(v)) throw BadArgument("a matrix holds finite numbers, not " + meshio::doubleText(v));
        matrix.matrix[r][c] = v;
    });
    return matrix;
}

// Copies the values into a new array, so the result does not depend on the matrix staying alive.
py::array_t<double> matrixArray(const MMatrix& matrix) {
    py::array_t<double> array({4, 4});
    auto view = array.mutable_unchecked<2>();
    for (py::ssize_t r = 0; r < 4; ++r) {
        for (py::ssize_t c = 0; c < 4; ++c) view(r, c) = matrix.matrix[r][c];
    }
    return array;
}

// Only reads the ids; memberIds checks their range. Order and duplicates are kept.
std::vector<long long> membersFrom(py::handle value) {
    py::array array = numbersFrom(value, "members are a list of vertex ids");
    if (array.ndim() != 1) throw BadArgument("members are a list of vertex ids, not shape " + shapeText(array));
    // [] reads as float64; any other float is not an id.
    if (array.dtype().kind() == 'f' && array.size() > 0) {
        throw BadArgument("members are vertex ids (whole numbers), not " + std::string(py::str(array.dtype())));
    }
    const auto ids = py::array_t<long long, py::array::forcecast>::ensure(array);
    const auto view = ids.unchecked<1>();
    std::vector<long long> members(static_cast<std::size_t>(view.shape(0)));
    for (py::ssize_t m = 0; m < view.shape(0); ++m) members[static_cast<std::size_t>(m)] = view(m);
    return members;
}

std::vector<int> memberIds(const std::vector<long long>& members, int vertexCount) {
    std::vector<int> ids;
    ids.reserve(members.size());
    for (const long long id : members) {
        // The ids are compared as long long before narrowing, so a huge one cannot wrap into a
        // valid int. With 8 vertices, 0 to 7 pass and 8 is refused.
        if (id < 0 || id >= vertexCount) {
            throw BadArgument("member " + std::to_string(id) + " is not a vertex of the mesh (" +
                              std::to_string(vertexCount) + " vertices)");
        }
        ids.push_back(static_cast<int>(id));
    }
    return ids;
}

py::array_t<float> pointsArray(std::vector<std::array<float, 3>>&& points) {
    static_assert(sizeof(std::array<float, 3>) == 3 * sizeof(float), "points are packed x y z");
    // The vector moves to the heap so that its buffer outlives this call. The capsule is the
    // array's base object and deletes the vector once nothing refers to it any more.
    auto* owned = new std::vector<std::array<float, 3>>(std::move(points));
    const py::capsule owner(owned, [](void* p) { delete static_cast<std::vector<std::array<float, 3>>*>(p); });
    const auto count = static_cast<py::ssize_t>(owned->size());
    // The strides are 12 bytes from point to point and 4 between coordinates. An empty vector has
    // no front element to take an address from, hence the null pointer.
    return py::array_t<float>({count, py::ssize_t(3)}, {py::ssize_t(3 * sizeof(float)), py::ssize_t(sizeof(float))},
                              owned->empty() ? nullptr : owned->front().data(), owner);
}

} // namespace lidmorph_python
