/*
 * Turns angles, sizes, plugs and counts into the text of the check's lines.
 */
#include "check/CheckText.h"

#include "meshio/NumberFormat.h"

#include <algorithm>
#include <cmath>

namespace check {

// Adding 0.0 turns the -0 that rounding leaves of -0.001 into 0.
std::string degreesText(double degrees) { return meshio::doubleText(std::round(degrees * 100.0) / 100.0 + 0.0) + "°"; }

std::string roundedText(double value) {
    // For 0.0123456 the exponent is -2 and the scale 10^5, giving 0.01235. The 1e-300 keeps log10
    // finite for 0.
    const double scale =
        std::pow(10.0, 3 - static_cast<int>(std::floor(std::log10(std::max(std::abs(value), 1e-300)))));
    return meshio::doubleText(std::round(value * scale) / scale);
}

std::string element(const std::string& array, unsigned int index) { return array + "[" + std::to_string(index) + "]"; }

std::string counted(long long count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace check
