/*
 * Opens a run from its folder or from a report alone, and serves each frame's points from
 * whichever source holds them. The constructor reads the report at once but only indexes the OBJ
 * files by frame and geometry; points() reads one when asked, so a bad OBJ frame shows up there
 * and not on opening. Points listed in the report take precedence over OBJ files.
 */
#include "diff/RunFolder.h"

#include "base/Errors.h"
#include "diff/FrameObjReader.h"
#include "diff/MappedFile.h"
#include "report/OutputNames.h"

namespace diff {

namespace fs = std::filesystem;

namespace {

// Mapped, not copied; but its points are kept, a third of its size. Far more than the largest
// run with every point reported.
constexpr std::size_t kMostReportBytes = std::size_t(16) << 30;

} // namespace

RunFolder::RunFolder(const std::string& path) : m_shown(path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status)) throw base::InputError(path, "no such file or folder");
    fs::path report = path;
    if (fs::is_directory(status)) {
        report = fs::path(path) / report::kReportName;
        if (!fs::exists(report, error))
            throw base::InputError(path, std::string("not a lidmorph run: the folder holds no ") + report::kReportName);
        for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
            const std::optional<report::FrameFile> name = report::parseFrameFileName(entry.path().filename().string());
            if (!name) continue;
            // emplace leaves an existing entry alone, so a second file for the same frame and
            // geometry is noticed here rather than silently replacing the first.
            const auto [at, added] = m_objFrames.emplace(std::make_pair(name->frame, name->geometry), entry.path());
            if (!added) {
                throw base::InputError(path, "two OBJ files for geometry " + std::to_string(name->geometry) +
                                                 " of frame " + std::to_string(name->frame) + ": " +
                                                 at->second.filename().string() + " and " +
                                                 entry.path().filename().string());
            }
        }
        // If the folder cannot be opened the iterator is at its end and the loop does not run;
        // without this check that would look like a run without OBJ files.
        if (error) throw base::InputError(path, "cannot list the folder: " + error.message());
    }
    const std::string shownReport = report.string();
    const MappedFile file(report, shownReport, kMostReportBytes);
    // The mapping ends with the constructor, so m_frames must not keep views into the text.
    m_frames = report::readReport(file.text(), shownReport);
}

bool RunFolder::keepsPoints(const report::ReportFrame& frame) const { return frame.points || geometryCount(frame) > 0; }

std::size_t RunFolder::geometryCount(const report::ReportFrame& frame) const {
    if (frame.points) return frame.points->size();
    std::size_t count = 0;
    // The keys sort by frame and then geometry, so the files of one frame lie together from this
    // position on. The result is the highest index plus one, not the number of files: geometries 0
    // and 2 give 3.
    for (auto at = m_objFrames.lower_bound({frame.frame, 0}); at != m_objFrames.end() && at->first.first == frame.frame;
         ++at)
        count = std::max(count, at->first.second + 1);
    return count;
}

std::optional<std::vector<std::array<float, 3>>> RunFolder::points(const report::ReportFrame& frame,
                                                                   std::size_t g) const {
    // Once the report lists points for the frame, an index beyond its list gives nothing, even if
    // an OBJ file exists for it.
    if (frame.points) {
        if (g < frame.points->size()) return (*frame.points)[g];
        return std::nullopt;
    }
    const auto at = m_objFrames.find({frame.frame, g});
    if (at == m_objFrames.end()) return std::nullopt;
    const std::string shown = at->second.string();
    const MappedFile file(at->second, shown);
    return readFramePoints(file.text(), shown);
}

} // namespace diff
