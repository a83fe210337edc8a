// How the check writes numbers, plugs and counts in its lines: as a rigger reads them.
#pragma once

#include <string>

namespace check {

// Rounded to hundredths, without a negative zero: "-15.25°".
std::string degreesText(double degrees);
// Four significant digits: sizes and distances.
std::string roundedText(double value);
// "blend[3]".
std::string element(const std::string& array, unsigned int index);
// "1 vertex", "3 vertices".
std::string counted(long long count, const std::string& one, const std::string& many);

} // namespace check
