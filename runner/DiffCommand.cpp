/*
 * Compares two runs and prints the result as JSON or as a table with notes, with an exit status
 * that says whether they differ. diffCommand gets a RunDiff from readAndDiff, which brackets each
 * read with a FolderState snapshot of both sides and accepts the outcome, be it a result or an
 * error, only if neither side changed meanwhile. The finished RunDiff then goes to toJson or
 * printTable, which only format it: the tolerance has already been applied by diffRuns.
 */
#include "runner/DiffCommand.h"

#include "runner/OutputFolder.h"
#include "base/Errors.h"
#include "runner/ExitStatus.h"
#include "meshio/NumberFormat.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace runner {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kDiffFormat = "lidmorph-diff/1";
constexpr int kExitDiffer = 1; // as diff(1): 0 the same, 1 different, 2 trouble

// Anything but OnlyA comes out as "b", so callers rule out Side::Both first.
std::string sideName(diff::Side side) { return side == diff::Side::OnlyA ? "a" : "b"; }

std::string ulpsText(std::uint64_t ulps) { return ulps == diff::kNotComparable ? "nan" : std::to_string(ulps); }

// Words the tolerance for the table's heading: zero for both limits gives "bit for bit", a ulps
// limit of 1 alone gives "within 1 ulp", and two limits are joined by "or".
std::string tolerance(const diff::Tolerance& t) {
    if (t.absolute == 0.0 && t.ulps == 0) return "bit for bit";
    std::string text = "within ";
    if (t.absolute > 0.0) text += meshio::significantText(t.absolute, 6);
    if (t.absolute > 0.0 && t.ulps > 0) text += " or ";
    if (t.ulps > 0) text += std::to_string(t.ulps) + (t.ulps == 1 ? " ulp" : " ulps");
    return text;
}

Json pointJson(const std::array<float, 3>& p) {
    Json list = Json::array();
    // JSON has no NaN or infinity, so such a coordinate becomes null. Widening a float to double
    // loses nothing.
    for (float c : p) list.push_back(std::isfinite(c) ? Json(static_cast<double>(c)) : Json(nullptr));
    return list;
}

Json numberJson(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

Json toJson(const DiffOptions& options, const diff::RunDiff& diff) {
    Json root;
    root["format"] = kDiffFormat;
    root["a"] = options.a;
    root["b"] = options.b;
    root["tolerance"] = options.tolerance.absolute;
    root["ulps"] = options.tolerance.ulps;
    root["equal"] = !diff.differs();
    Json frames = Json::array(), notCompared = Json::array();
    for (const diff::FrameDiff& frame : diff.frames) {
        // Noted before the next line skips frames that agree, so a frame whose points were never
        // compared is listed even when nothing else in it differs.
        if (frame.side == diff::Side::Both && !frame.pointsCompared) notCompared.push_back(frame.frame);
        if (!frame.differs()) continue;
        Json entry;
        entry["frame"] = frame.frame;
        if (frame.side != diff::Side::Both) {
            entry["onlyIn"] = sideName(frame.side);
            frames.push_back(entry);
            continue;
        }
        Json geometry = Json::array();
        for (const diff::GeometryDiff& g : frame.geometry) {
            if (!g.differs()) continue;
            Json item;
            item["geometry"] = g.geometry;
            if (g.side != diff::Side::Both) item["onlyIn"] = sideName(g.side);
            item["vertices"] = {g.verticesA, g.verticesB};
            // The difference figures pair vertices by index, so they are written only when both
            // runs have the geometry with the same vertex count; otherwise the two counts tell the
            // story.
            if (g.side == diff::Side::Both && g.verticesA == g.verticesB) {
                item["differing"] = g.differing;
                item["largest"] = {{"absolute", numberJson(g.largest)},
                                   {"vertex", g.largestVertex},
                                   {"a", pointJson(g.a)},
                                   {"b", pointJson(g.b)}};
                // Kept with its own vertex, which need not be the one above: close to zero a tiny
                // absolute difference can span many ulps.
                item["largestUlps"] = {
                    {"ulps", g.largestUlps == diff::kNotComparable ? Json(nullptr) : Json(g.largestUlps)},
                    {"vertex", g.ulpsVertex}};
            }
            geometry.push_back(item);
        }
        // Empty parts are left out, so an entry's keys show what differs in that frame.
        if (!geometry.empty()) entry["geometry"] = geometry;
        if (!frame.maxDisplacement.empty()) {
            Json elements = Json::array();
            for (const diff::ElementDiff& e : frame.maxDisplacement) {
                // A null value can mean a missing element or a number that is not finite; inA and
                // inB tell the two apart.
                elements.push_back({{"index", e.index},
                                    {"a", e.a ? numberJson(*e.a) : Json(nullptr)},
                                    {"b", e.b ? numberJson(*e.b) : Json(nullptr)},
                                    {"inA", e.a.has_value()},
                                    {"inB", e.b.has_value()}});
            }
            entry["maxDisplacement"] = elements;
        }
        if (frame.computeDisplacements) {
            entry["computeDisplacements"] = {{"a", frame.computeDisplacements->first},
                                             {"b", frame.computeDisplacements->second}};
        }
        if (frame.messages) entry["messages"] = {{"a", frame.messages->first}, {"b", frame.messages->second}};
        frames.push_back(entry);
    }
    root["pointsNotCompared"] = notCompared;
    root["frames"] = frames;
    return root;
}

// Goes over the frames twice: first to count for the summary, then to print table rows as they
// come while collecting everything else as notes, which follow the table so that they don't break
// up its rows.
void printTable(const DiffOptions& options, const diff::RunDiff& diff) {
    std::size_t differing = 0, both = 0, notCompared = 0;
    for (const diff::FrameDiff& frame : diff.frames) {
        differing += frame.differs();
        both += frame.side == diff::Side::Both;
        notCompared += frame.side == diff::Side::Both && !frame.pointsCompared;
    }
    std::ostream& out = std::cout;
    out << "lidmorph diff: a = " << options.a << ", b = " << options.b << " (" << tolerance(options.tolerance) << ")\n";
    if (differing == 0) {
        out << "the runs agree: " << both << (both == 1 ? " frame" : " frames") << "\n";
    } else {
        out << "the runs differ in " << differing << " of " << diff.frames.size()
            << (diff.frames.size() == 1 ? " frame" : " frames") << "\n";
    }
    if (notCompared > 0) {
        out << "points not compared in " << notCompared << (notCompared == 1 ? " frame" : " frames")
            << ": a run keeps none (a report made without --points, on its own)\n";
    }

    bool header = false;
    std::vector<std::string> notes;
    for (const diff::FrameDiff& frame : diff.frames) {
        const std::string where = "frame " + std::to_string(frame.frame);
        if (frame.side != diff::Side::Both) {
            notes.push_back(where + ": only in " + sideName(frame.side));
            continue;
        }
        for (const diff::GeometryDiff& g : frame.geometry) {
            if (!g.differs()) continue;
            const std::string at = where + ", geometry " + std::to_string(g.geometry);
            if (g.side != diff::Side::Both) {
                notes.push_back(at + ": only in " + sideName(g.side));
                continue;
            }
            if (g.verticesA != g.verticesB) {
                notes.push_back(at + ": " + std::to_string(g.verticesA) + " vertices in a, " +
                                std::to_string(g.verticesB) + " in b");
                continue;
            }
            // The heading waits for the first row, so a diff made up of notes alone prints no
            // empty table.
            if (!header) {
                out << "\n  frame  geometry     differing vertices  largest difference  at vertex       ulps  at "
                       "vertex\n";
                header = true;
            }
            char line[256];
            const std::string count = std::to_string(g.differing) + " of " + std::to_string(g.verticesA);
            // The widths are minimums that line up with the heading: a longer value pushes its row
            // out of line but is not cut at its column. The temporary strings behind the c_str()
            // calls live until snprintf returns.
            std::snprintf(line, sizeof line, "  %5d  %8zu  %21s  %18s  %9zu  %9s  %9zu\n", frame.frame, g.geometry,
                          count.c_str(), meshio::significantText(g.largest, 9).c_str(), g.largestVertex,
                          ulpsText(g.largestUlps).c_str(), g.ulpsVertex);
            out << line;
        }
        for (const diff::ElementDiff& e : frame.maxDisplacement) {
            const std::string name = where + ": maxDisplacement[" + std::to_string(e.index) + "]";
            // An element listed here is present in at least one run; the value printed below
            // relies on that, reading b whenever a is empty.
            if (!e.a || !e.b) {
                notes.push_back(name + " only in " + (e.a ? "a" : "b") + " (" +
                                meshio::significantText(e.a ? *e.a : *e.b, 17) + ")");
            } else {
                // Seventeen significant digits are enough to tell any two different doubles apart,
                // so values that differ never print alike.
                notes.push_back(name + " " + meshio::significantText(*e.a, 17) + " in a, " +
                                meshio::significantText(*e.b, 17) + " in b");
            }
        }
        if (frame.computeDisplacements) {
            notes.push_back(where + ": computeDisplacements " + std::to_string(frame.computeDisplacements->first) +
                            " in a, " + std::to_string(frame.computeDisplacements->second) + " in b");
        }
        if (frame.messages) {
            std::string text = where + ": messages differ";
            for (int side = 0; side < 2; ++side) {
                const std::vector<std::string>& lines = side == 0 ? frame.messages->first : frame.messages->second;
                text += std::string("\n    ") + (side == 0 ? "a:" : "b:");
                if (lines.empty()) text += " (none)";
                // The first line is recognised by its address, not its text, so a later line with
                // the same words still gets its own row. The seven spaces put later lines under
                // the first, which starts after four spaces, "a:" and one more space.
                for (const std::string& line : lines) text += (&line == &lines.front() ? " " : "\n       ") + line;
            }
            notes.push_back(text);
        }
    }
    if (!notes.empty()) out << "\n";
    for (const std::string& note : notes) out << note << "\n";
}

// How long diff waits for a run putting its files in place in a folder it reads.
const double kCommitWaitSeconds = 30;
// Bounds the rereading, so runs that are rewritten without pause end in an error instead of an
// endless loop.
const int kMostReads = 20;

// A run's folder as a commit changes it: the report leaves first and another arrives last,
// so a read that begins and ends with the same report and no journal read no commit's middle.
// A report named on its own is watched in its folder the same way.
struct FolderState {
    bool folder = false;
    bool journal = false;
    struct stat report {};
    bool hasReport = false;

    // Not plain equality: a state with a journal matches nothing, not even itself, because a
    // commit is then under way. Two states without a report can match. The change time is compared
    // as well as the inode, since a file system may give a deleted file's inode number to a new
    // file.
    bool sameAs(const FolderState& other) const {
        return folder == other.folder && !journal && !other.journal && hasReport == other.hasReport &&
               (!hasReport || (report.st_dev == other.report.st_dev && report.st_ino == other.report.st_ino &&
                               report.st_ctim.tv_sec == other.report.st_ctim.tv_sec &&
                               report.st_ctim.tv_nsec == other.report.st_ctim.tv_nsec));
    }
};

// The folder that holds the run `path` names: the path itself, or the folder of a report.
std::filesystem::path runFolderOf(const std::string& path) {
    // With an error_code a path that can't be examined counts as no folder instead of throwing.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return path;
    // "runs/a.json" gives "runs"; a bare "a.json" has an empty parent, which stands for the
    // current folder.
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? "." : parent;
}

FolderState folderState(const std::string& path) {
    FolderState state;
    std::error_code error;
    state.folder = std::filesystem::is_directory(path, error);
    const std::filesystem::path folder = runFolderOf(path);
    struct stat journal {};
    state.journal = ::lstat((folder / report::kCommitJournalName).c_str(), &journal) == 0;
    const std::filesystem::path report = state.folder ? folder / report::kReportName : std::filesystem::path(path);
    // A failed lstat just means no report; its fields are then ignored by sameAs.
    state.hasReport = ::lstat(report.c_str(), &state.report) == 0;
    return state;
}

// Reads both runs as they stand between commits: an interrupted commit is finished first, a
// live one waited for, and a read that a commit overlapped is read again.
diff::RunDiff readAndDiff(const DiffOptions& options) {
    // The order matters in each round: settle both folders, take their states, read, then take the
    // states again. A state taken after the read had begun could miss a commit that the read
    // overlapped.
    for (int attempt = 1;; ++attempt) {
        for (const std::string* side : {&options.a, &options.b}) {
            std::error_code error;
            // A path that doesn't exist is passed over here and left for RunFolder to deal with.
            // This call stands outside the try below, so an exception from it ends the command
            // without another read.
            if (std::filesystem::exists(*side, error)) settleRunFolder(runFolderOf(*side), kCommitWaitSeconds);
        }
        const FolderState beforeA = folderState(options.a), beforeB = folderState(options.b);
        std::exception_ptr failure;
        diff::RunDiff diff;
        try {
            const diff::RunFolder a(options.a), b(options.b);
            diff = diff::diffRuns(a, b, options.tolerance);
        } catch (const std::exception&) {
            // Held back rather than thrown, because a read that overlapped a commit can fail for
            // that reason alone. It is rethrown only if both sides stayed steady; otherwise the
            // runs are read again.
            failure = std::current_exception();
        }
        const bool steady = beforeA.sameAs(folderState(options.a)) && beforeB.sameAs(folderState(options.b));
        if (steady && failure) std::rethrow_exception(failure);
        if (steady) return diff;
        // Reached only after an unsteady read, so a steady twentieth read still counts.
        if (attempt == kMostReads) {
            throw base::InputError("diff", "the runs kept changing while they were read (" +
                                               std::to_string(kMostReads) + " commits into them meanwhile)");
        }
    }
}

} // namespace

int diffCommand(const DiffOptions& options) {
    diff::RunDiff diff;
    try {
        diff = readAndDiff(options);
    } catch (const base::InputError&) {
        // Caught ahead of the general handler so that it keeps its own source instead of being
        // wrapped under "diff".
        throw;
    } catch (const std::exception& e) {
        // diff's convention: 1 says "they differ", so any trouble is 2.
        throw base::InputError("diff", e.what());
    }
    if (options.json) {
        // Paths and messages may hold bytes that are not UTF-8, on which dump would throw by
        // default; the replace handler writes a replacement character instead.
        std::cout << toJson(options, diff).dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
    } else {
        printTable(options, diff);
    }
    // The same test that fills "equal" in the JSON, so the exit status and that field agree.
    return diff.differs() ? kExitDiffer : kExitSuccess;
}

} // namespace runner
