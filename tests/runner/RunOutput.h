// Reads back what `lidmorph run` writes: its OBJ frames and report.json. The OBJ reader is
// strict and knows only the records the command writes, so that a stray record fails a test.
#pragma once

#include "TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace runner_tests {

using Point = std::array<float, 3>;

struct ObjMesh {
    std::vector<Point> points;
    std::vector<std::vector<int>> faces; // point indices from 0
};

inline ObjMesh readObj(const fs::path& path) {
    ObjMesh mesh;
    std::istringstream in(readFile(path));
    std::size_t lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        const std::string where = path.filename().string() + ":" + std::to_string(lineNumber) + ": ";
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string record;
        words >> record;
        std::vector<std::string> rest;
        for (std::string word; words >> word;) rest.push_back(word);
        if (record == "v") {
            if (rest.size() != 3) throw std::runtime_error(where + "a vertex without three coordinates");
            Point p{};
            for (int c = 0; c < 3; ++c) {
                const std::string& text = rest[static_cast<std::size_t>(c)];
                const auto parsed = std::from_chars(text.data(), text.data() + text.size(), p[c]);
                if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size())
                    throw std::runtime_error(where + "'" + text + "' is not a float");
            }
            mesh.points.push_back(p);
        } else if (record == "f") {
            std::vector<int> face;
            for (const std::string& corner : rest) face.push_back(std::stoi(corner) - 1);
            mesh.faces.push_back(face);
        } else {
            throw std::runtime_error(where + "unexpected record '" + record + "'");
        }
    }
    return mesh;
}

// The report writes a coordinate that is not finite as null.
inline std::vector<Point> reportPoints(const nlohmann::json& points) {
    std::vector<Point> result;
    for (const auto& p : points) {
        Point point{};
        for (std::size_t c = 0; c < 3; ++c)
            point[c] = p.at(c).is_null() ? std::nanf("") : static_cast<float>(p.at(c).get<double>());
        result.push_back(point);
    }
    return result;
}

// The shortest text that reads back as `value`, for messages.
inline std::string shortest(float value) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// Equal to the bit, with every NaN equal to every other: the OBJ prints all of them as nan.
inline bool sameFloat(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    std::uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

inline testing::AssertionResult samePoints(const std::vector<Point>& a, const std::vector<Point>& b) {
    if (a.size() != b.size()) return testing::AssertionFailure() << a.size() << " points against " << b.size();
    for (std::size_t v = 0; v < a.size(); ++v) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (!sameFloat(a[v][c], b[v][c])) {
                return testing::AssertionFailure() << "point " << v << " axis " << c << ": " << shortest(a[v][c])
                                                   << " against " << shortest(b[v][c]);
            }
        }
    }
    return testing::AssertionSuccess();
}

inline nlohmann::json readReport(const fs::path& folder) {
    return nlohmann::json::parse(readFile(folder / "report.json"));
}

} // namespace runner_tests
