/*
 * Streams the report as text: the constructor opens the object and its list of frames, each add()
 * appends one frame, and finish() closes both. finish() must be called once, after the last add(),
 * or the output is not valid JSON. The only state carried between frames is whether one has been
 * written yet.
 */
#include "report/ReportWriter.h"

#include "meshio/NumberFormat.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace report {

// Written by hand rather than through the JSON library, which would print a float's exact
// double expansion instead of its shortest form and cannot be told to use 17 digits.
ReportWriter::ReportWriter(meshio::TextOutput& out, bool points) : m_out(out), m_points(points) {
    m_out << "{\n  \"format\": \"" << kReportFormat << "\",\n  \"frames\": [";
}

void ReportWriter::add(const scene::FrameResult& frame) {
    // The comma goes before a frame, not after it, because add() cannot know which frame is the
    // last.
    m_out << (m_first ? "\n" : ",\n") << "    {\n      \"frame\": " << frame.frame << ",\n      \"messages\": [";
    m_first = false;
    for (std::size_t m = 0; m < frame.messages.size(); ++m) {
        // The library does the quoting and escaping; with `replace`, bytes that are not UTF-8
        // become the replacement character instead of throwing.
        m_out << (m ? ", " : "")
              << nlohmann::json(frame.messages[m]).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    m_out << "],\n      \"computeDisplacements\": " << frame.computeDisplacements << ",\n      \"maxDisplacement\": {";
    for (std::size_t e = 0; e < frame.maxDisplacement.size(); ++e) {
        m_out << (e ? ", " : "") << '"' << frame.maxDisplacement[e].first
              << "\": " << meshio::doubleJson(frame.maxDisplacement[e].second);
    }
    m_out << '}';
    if (m_points) {
        m_out << ",\n      \"geometry\": [";
        for (std::size_t g = 0; g < frame.points.size(); ++g) {
            // PointsScanner reads exactly this shape; another key beside "points" would make it
            // refuse the report.
            m_out << (g ? ",\n        " : "\n        ") << "{\"points\": [";
            const auto& points = frame.points[g];
            for (std::size_t p = 0; p < points.size(); ++p) {
                m_out << (p ? ",\n          " : "\n          ");
                // Beside its three numbers a point takes six characters, two brackets and two ",
                // ", which the 8 covers. The lambda returns the position just past what it wrote.
                m_out.put(3 * meshio::kNumberChars + 8, [&](char* at) {
                    *at++ = '[';
                    for (int c = 0; c < 3; ++c) {
                        if (c > 0) at = std::copy_n(", ", 2, at);
                        at = meshio::floatJson(at, points[p][c]);
                    }
                    *at++ = ']';
                    return at;
                });
            }
            m_out << (points.empty() ? "]}" : "\n        ]}");
        }
        m_out << (frame.points.empty() ? "]" : "\n      ]");
    }
    m_out << "\n    }";
}

// Without frames the list closes on its own line as [].
void ReportWriter::finish() { m_out << (m_first ? "]\n}\n" : "\n  ]\n}\n"); }

} // namespace report
