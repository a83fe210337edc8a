// The vector floor: the transcendental calls one moved vertex-element needs (two points' radius,
// sweep and polar angle; the rebuilt point's sines and cosines) through SLEEF's deterministic
// functions, at each SIMD width, on points already laid out per coordinate. Each width lives in
// a file of its own, compiled for its instruction set; SimdPaths picks what the CPU runs.
#pragma once

#include <cstddef>
#include <vector>

namespace bench {

// Points per coordinate, padded with copies of the last point to a multiple of kFloorPadding.
struct CoordinateArrays {
    std::vector<double> x, y, z;
    std::size_t count = 0; // the points before the padding
};

constexpr std::size_t kFloorPadding = 8;

// Each returns a sum over the padded range [begin, end) (begin and end multiples of its lane
// count), so that nothing is left for the compiler to drop.
double vectorFloorScalar(const CoordinateArrays& base, const CoordinateArrays& target, std::size_t begin,
                         std::size_t end);
double vectorFloorSse2(const CoordinateArrays& base, const CoordinateArrays& target, std::size_t begin,
                       std::size_t end);
double vectorFloorAvx(const CoordinateArrays& base, const CoordinateArrays& target, std::size_t begin, std::size_t end);
double vectorFloorAvx512(const CoordinateArrays& base, const CoordinateArrays& target, std::size_t begin,
                         std::size_t end);

} // namespace bench
