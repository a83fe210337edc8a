// A finished run as `lidmorph diff` reads it: an output folder of `lidmorph run` (its
// report.json and OBJ frames) or a report on its own.
#pragma once

#include "report/ReportReader.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace diff {

class RunFolder {
public:
    // Throws InputError when `path` is neither a run's folder nor a report.
    explicit RunFolder(const std::string& path);

    const std::string& shown() const { return m_shown; }
    const std::vector<report::ReportFrame>& frames() const { return m_frames; }

    // Whether the run keeps the points of this frame (the report lists them, or the folder
    // holds its OBJ frames), and of how many geometries.
    bool keepsPoints(const report::ReportFrame& frame) const;
    std::size_t geometryCount(const report::ReportFrame& frame) const;
    // The points of geometry `g` in `frame`; nothing when the run does not hold them.
    // Throws InputError for an OBJ frame that is not one `lidmorph run` wrote.
    std::optional<std::vector<std::array<float, 3>>> points(const report::ReportFrame& frame, std::size_t g) const;

private:
    std::string m_shown;
    std::vector<report::ReportFrame> m_frames;
    // (frame, geometry) -> OBJ file; empty for a report on its own.
    std::map<std::pair<int, std::size_t>, std::filesystem::path> m_objFrames;
};

} // namespace diff
