// Numbers as the command prints them: coordinates so that they read back as the same
// single-precision value, measurements with 17 significant digits.
#pragma once

#include <string>

namespace runner {

// Shortest decimal form that reads back as the same float; "nan", "inf" or "-inf" otherwise.
std::string floatText(float value);
// The same for a double: the shortest form that reads back as the same double.
std::string doubleText(double value);
// As floatText, but a value that is not finite becomes JSON's null.
std::string floatJson(float value);
// 17 significant digits, always with a decimal point or exponent; null when not finite.
std::string doubleJson(double value);

} // namespace runner
