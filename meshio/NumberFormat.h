// Numbers as the command prints them: coordinates so that they read back as the same
// single-precision value, measurements with 17 significant digits, and figures in messages
// and tables to a given number of significant digits. Every form writes a value that is not
// finite as "nan", "inf" or "-inf" (JSON's null in the JSON forms).
#pragma once

#include <cstddef>
#include <string>

namespace meshio {

// The most any of the char forms below writes.
inline constexpr std::size_t kNumberChars = 32;

// Shortest decimal form that reads back as the same float; "nan", "inf" or "-inf" otherwise.
std::string floatText(float value);
char* floatText(char* at, float value);
// The same for a double: the shortest form that reads back as the same double.
std::string doubleText(double value);
// As floatText, but a value that is not finite becomes JSON's null.
std::string floatJson(float value);
char* floatJson(char* at, float value);
// 17 significant digits, always with a decimal point or exponent; null when not finite.
std::string doubleJson(double value);
// printf's %.*g with `digits` significant digits (1 to 17), as tables and captions show figures.
std::string significantText(double value, int digits);

} // namespace meshio
