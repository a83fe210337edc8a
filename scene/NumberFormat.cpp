/*
 * Turns floats and doubles into text by two routes: std::to_chars for the shortest form that reads
 * back exactly, and printf for a fixed 17 digits. JSON has no nan or infinity, so the JSON
 * variants sort those out before any formatting.
 */
#include "scene/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace runner {

namespace {

template <class Number> std::string shortestText(Number value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // The longest result for a double, such as -2.2250738585072014e-308, takes 24 characters, so
    // the conversion cannot run out of room.
    char buffer[32];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

std::string floatText(float value) { return shortestText(value); }
std::string doubleText(double value) { return shortestText(value); }

std::string floatJson(float value) { return std::isfinite(value) ? floatText(value) : "null"; }

std::string doubleJson(double value) {
    if (!std::isfinite(value)) return "null";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    std::string text(buffer);
    // So that a whole number still reads as a real one, as in -1.0.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

} // namespace runner
