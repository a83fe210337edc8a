/*
 * Turns floats and doubles into text by two routes: std::to_chars without a precision for the
 * shortest form that reads back exactly, and snprintf for a set number of significant digits.
 * Values that are not finite are caught before either. The char* forms add no terminating null and
 * return the end of what they wrote, so the next piece can follow there.
 */
#include "meshio/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace meshio {

namespace {

// The words for a value that is not finite; null for a finite one.
template <class Number> const char* nonFiniteWord(Number value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    return nullptr;
}

char* copied(char* at, const char* word) {
    const std::size_t size = std::strlen(word);
    std::memcpy(at, word, size);
    return at + size;
}

// Needs kNumberChars writable at `at`, as to_chars is given that bound; the longest double, such
// as -2.2250738585072014e-308, takes 24.
template <class Number> char* shortestText(char* at, Number value) {
    if (const char* word = nonFiniteWord(value)) return copied(at, word);
    return std::to_chars(at, at + kNumberChars, value).ptr;
}

template <class Number> std::string shortestText(Number value) {
    char buffer[kNumberChars];
    return std::string(buffer, shortestText(buffer, value));
}

} // namespace

std::string floatText(float value) { return shortestText(value); }
char* floatText(char* at, float value) { return shortestText(at, value); }
std::string doubleText(double value) { return shortestText(value); }

std::string floatJson(float value) { return std::isfinite(value) ? floatText(value) : "null"; }
char* floatJson(char* at, float value) { return std::isfinite(value) ? floatText(at, value) : copied(at, "null"); }

std::string doubleJson(double value) {
    if (!std::isfinite(value)) return "null";
    char buffer[40];
    // 0.1 comes out as 0.10000000000000001 here, while doubleText gives 0.1.
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    std::string text(buffer);
    // So that a whole number still reads as a real one, as in -1.0.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string significantText(double value, int digits) {
    if (const char* word = nonFiniteWord(value)) return word;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    return buffer;
}

} // namespace meshio
