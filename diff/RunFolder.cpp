/*
 * Opens a run from a folder or a lone report and answers where the points of a frame come from.
 * The constructor indexes the OBJ files by name without reading them, then parses the whole
 * report. Points listed in the report take precedence over OBJ files, which are opened only when
 * points() asks for them.
 */
#include "diff/RunFolder.h"

#include "scene/Errors.h"
#include "diff/FrameObjReader.h"
#include "diff/MappedFile.h"

#include <charconv>

namespace runner {

namespace fs = std::filesystem;

namespace {

// Mapped, not copied; but its points are kept, a third of its size. Far more than the largest
// run with every point reported.
constexpr std::size_t kMostReportBytes = std::size_t(16) << 30;

// "geo<g>_frame<n>.obj", as `lidmorph run` names its frames.
bool parseFrameFileName(const std::string& name, std::size_t& geometry, int& frame) {
    const std::string_view text(name);
    // The length test comes first so that the prefix and suffix cannot overlap and `end` below
    // stays behind `at`.
    if (text.size() < 14 || text.substr(0, 3) != "geo" || text.substr(text.size() - 4) != ".obj") return false;
    const char* at = text.data() + 3;
    const char* end = text.data() + text.size() - 4;
    const std::from_chars_result g = std::from_chars(at, end, geometry);
    // Digits that overflow the type are refused as well, through `ec`.
    if (g.ec != std::errc() || g.ptr == at ||
        std::string_view(g.ptr, static_cast<std::size_t>(end - g.ptr)).substr(0, 6) != "_frame")
        return false;
    const char* number = g.ptr + 6;
    const std::from_chars_result f = std::from_chars(number, end, frame);
    // The number must reach up to the extension, so "geo0_frame1_old.obj" is refused; the last
    // test turns away zero and the negative numbers from_chars accepts for an int.
    return f.ec == std::errc() && f.ptr == end && f.ptr != number && frame >= 1;
}

} // namespace

RunFolder::RunFolder(const std::string& path) : m_shown(path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status)) throw InputError(path, "no such file or folder");
    fs::path report = path;
    if (fs::is_directory(status)) {
        report = fs::path(path) / "report.json";
        if (!fs::exists(report, error)) throw InputError(path, "not a lidmorph run: the folder holds no report.json");
        for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
            std::size_t geometry = 0;
            int frame = 0;
            if (!parseFrameFileName(entry.path().filename().string(), geometry, frame)) continue;
            // Two names can give one key, since leading zeros parse alike: "geo0_frame1.obj" and
            // "geo00_frame1.obj". emplace keeps the first, which the message names beside the
            // second.
            const auto [at, added] = m_objFrames.emplace(std::make_pair(frame, geometry), entry.path());
            if (!added) {
                throw InputError(path, "two OBJ files for geometry " + std::to_string(geometry) + " of frame " +
                                           std::to_string(frame) + ": " + at->second.filename().string() + " and " +
                                           entry.path().filename().string());
            }
        }
        // A folder that cannot be opened gives an end iterator, so the loop above is passed over
        // and the error surfaces only here.
        if (error) throw InputError(path, "cannot list the folder: " + error.message());
    }
    const std::string shownReport = report.string();
    // The mapping lasts only until the constructor returns; the frames own their strings and
    // points, so they outlive it.
    const MappedFile file(report, shownReport, kMostReportBytes);
    m_frames = readReport(file.text(), shownReport);
}

// A points list in the report counts even when it is empty.
bool RunFolder::keepsPoints(const ReportFrame& frame) const { return frame.points || geometryCount(frame) > 0; }

std::size_t RunFolder::geometryCount(const ReportFrame& frame) const {
    if (frame.points) return frame.points->size();
    std::size_t count = 0;
    // Keys sort by frame and then geometry, so this walks just the files of one frame. The result
    // is the highest geometry number plus one, not the number of files.
    for (auto at = m_objFrames.lower_bound({frame.frame, 0}); at != m_objFrames.end() && at->first.first == frame.frame;
         ++at)
        count = std::max(count, at->first.second + 1);
    return count;
}

std::optional<std::vector<std::array<float, 3>>> RunFolder::points(const ReportFrame& frame, std::size_t g) const {
    if (frame.points) {
        if (g < frame.points->size()) return (*frame.points)[g];
        return std::nullopt;
    }
    const auto at = m_objFrames.find({frame.frame, g});
    if (at == m_objFrames.end()) return std::nullopt;
    // Nothing is cached: each call for an OBJ frame maps and parses the file again.
    const std::string shown = at->second.string();
    const MappedFile file(at->second, shown);
    return readFramePoints(file.text(), shown);
}

} // namespace runner
