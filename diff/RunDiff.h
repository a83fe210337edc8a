// What `lidmorph diff` finds between two runs: per frame and geometry how far the points
// moved apart, and every difference in what the node recorded (maxDisplacement elements,
// computeDisplacements, messages), frames and geometries on one side only.
#pragma once

#include "diff/RunFolder.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace diff {

// What counts as equal: the same value (every NaN alike, -0 and 0 alike), or within
// `absolute`, or within `ulps` units in the last place (a point's single precision, a
// maxDisplacement value's double precision).
struct Tolerance {
    double absolute = 0.0;
    std::uint64_t ulps = 0;
};

// The count of units in the last place between a NaN and a number: further than any two
// numbers are, and no count at all (a report says null, a table "nan").
inline constexpr std::uint64_t kNotComparable = std::numeric_limits<std::uint64_t>::max();

// Units in the last place between two values; -0 and 0 are none apart, and a NaN and a
// number are kNotComparable.
std::uint64_t ulpsApart(float a, float b);
std::uint64_t ulpsApart(double a, double b);

bool withinTolerance(float a, float b, const Tolerance& tolerance);
bool withinTolerance(double a, double b, const Tolerance& tolerance);

enum class Side { Both, OnlyA, OnlyB };

struct GeometryDiff {
    std::size_t geometry = 0;
    Side side = Side::Both;
    std::size_t verticesA = 0, verticesB = 0; // compared only when they are the same
    std::size_t differing = 0;                // vertices with a coordinate not equal
    // The largest coordinate difference, where it is and the two points there; infinite
    // when a coordinate is NaN or infinite on one side only.
    double largest = 0.0;
    std::size_t largestVertex = 0;
    std::array<float, 3> a{}, b{};
    // The largest difference in units in the last place, and where (not always the same vertex).
    std::uint64_t largestUlps = 0;
    std::size_t ulpsVertex = 0;

    bool differs() const { return side != Side::Both || verticesA != verticesB || differing > 0; }
};

struct ElementDiff {
    unsigned int index = 0;
    std::optional<double> a, b; // none: no such element on that side
};

struct FrameDiff {
    int frame = 0;
    Side side = Side::Both;
    std::vector<GeometryDiff> geometry; // every geometry compared
    bool pointsCompared = false;        // false: a side keeps no points of this frame
    std::vector<ElementDiff> maxDisplacement;
    std::optional<std::pair<int, int>> computeDisplacements;
    std::optional<std::pair<std::vector<std::string>, std::vector<std::string>>> messages;

    bool differs() const;
};

struct RunDiff {
    std::vector<FrameDiff> frames; // in frame order, both sides' frames
    bool differs() const;
};

// Throws InputError when an OBJ frame of either run cannot be read.
RunDiff diffRuns(const RunFolder& a, const RunFolder& b, const Tolerance& tolerance);

} // namespace diff
