/*
 * Makes the names of the output files and recognises them again, both sides working from the same
 * constants so that they cannot drift apart. A frame name is put together by frameFileName and
 * taken apart by parseFrameFileName, and the yes-or-no test rests on the latter. The name sets
 * build on one another: the run's names, the demo's as those plus its rig, and the union of both,
 * which isRunnerFile asks. The demo set and the union are built once, on first use, and then
 * shared read-only.
 */
#include "report/OutputNames.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string_view>

namespace report {

const char kReportName[] = "report.json";
const char kPreviewName[] = "preview.png";
const char kRigFolderName[] = "rig";
const char kRigSceneName[] = "rig/scene.json";
const char kDemoLidsFile[] = "lids.obj";
const char kDemoLowerClosedFile[] = "lower_closed.obj";
const char kDemoUpperClosedFile[] = "upper_closed.obj";
const char kDemoEyeFile[] = "eye.obj";
const char kOutputLockName[] = ".lidmorph.lock";
const char kCommitJournalName[] = ".lidmorph.journal";
const char kStagingMarkerName[] = ".lidmorph-run";
const char kEarlierFolderName[] = ".earlier";

namespace {

const char kStagingPrefix[] = ".lidmorph-";
const std::size_t kStagingRandomChars = 6; // mkdtemp's XXXXXX
const char kFramePrefix[] = "geo";
const char kFrameMiddle[] = "_frame";
const char kFrameSuffix[] = ".obj";

// A run of digits read whole into `value`; false when there are none or it does not fit.
template <class Number> bool parseDigits(std::string_view text, Number& value) {
    // The digit test also refuses a minus sign, which from_chars would take for a signed Number.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // A number too large for Number comes back with an error code, so it is refused rather than
    // wrapped.
    const std::from_chars_result parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    return parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
}

} // namespace

std::string frameFileName(std::size_t geometry, int frame, std::size_t frameCount) {
    // 120 frames give width 4 and frame 7 becomes "0007"; 12000 frames give width 5 and "00007".
    // Names of one run thus sort in frame order.
    const int width = std::max<int>(4, static_cast<int>(std::to_string(frameCount).size()));
    char number[32];
    std::snprintf(number, sizeof number, "%0*d", width, frame);
    return kFramePrefix + std::to_string(geometry) + kFrameMiddle + number + kFrameSuffix;
}

std::optional<FrameFile> parseFrameFileName(const std::string& name) {
    const std::string_view text(name), prefix(kFramePrefix), middle(kFrameMiddle), suffix(kFrameSuffix);
    // The 2 stands for at least one digit in each number. Checking the length first also keeps the
    // later substr calls in range and stops prefix and suffix from overlapping.
    if (text.size() < prefix.size() + middle.size() + suffix.size() + 2 || text.substr(0, prefix.size()) != prefix ||
        text.substr(text.size() - suffix.size()) != suffix)
        return std::nullopt;
    const std::string_view inner = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    // For "geo0_frame0012.obj" the inner text is "0_frame0012", split at 1 into geometry 0 and
    // frame 12. A second "_frame" would land in the frame part and fail its digit test.
    const std::size_t at = inner.find(middle);
    FrameFile file;
    if (at == std::string_view::npos || !parseDigits(inner.substr(0, at), file.geometry) ||
        !parseDigits(inner.substr(at + middle.size()), file.frame) || file.frame < 1)
        return std::nullopt;
    return file;
}

bool isFrameFileName(const std::string& name) { return parseFrameFileName(name).has_value(); }

std::string rigFileName(const std::string& file) { return std::string(kRigFolderName) + "/" + file; }

std::string stagingFolderPattern() { return kStagingPrefix + std::string(kStagingRandomChars, 'X'); }

// Searching backwards from position 0 can match only at the start of the name.
bool hasStagingPrefix(const std::string& name) { return name.rfind(kStagingPrefix, 0) == 0; }

bool isStagingFolderName(const std::string& name) {
    // sizeof counts the terminating zero, hence the minus one.
    const std::size_t prefix = sizeof kStagingPrefix - 1;
    // The exact length tells a folder from the marker: ".lidmorph-run" has the prefix but only
    // three characters after it. It is tested first so that the iterator below stays within the
    // name.
    return name.size() == prefix + kStagingRandomChars && hasStagingPrefix(name) &&
           std::all_of(name.begin() + static_cast<long>(prefix), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

bool OutputNames::covers(const std::string& name) const {
    return files.count(name) || (frames && isFrameFileName(name));
}

std::set<std::string> OutputNames::folders() const {
    std::set<std::string> found;
    for (const std::string& name : files) {
        // "rig/scene.json" yields "rig", whose own parent is empty and ends the loop. Names must
        // be relative, because the parent of a root folder is that root again.
        for (std::filesystem::path parent = std::filesystem::path(name).parent_path(); !parent.empty();
             parent = parent.parent_path())
            found.insert(parent.string());
    }
    return found;
}

OutputNames& OutputNames::operator+=(const OutputNames& other) {
    files.insert(other.files.begin(), other.files.end());
    frames = frames || other.frames;
    return *this;
}

OutputNames runOutputNames() {
    OutputNames names;
    names.files = {kReportName, kPreviewName};
    names.frames = true;
    return names;
}

const OutputNames& demoOutputNames() {
    static const OutputNames names = [] {
        OutputNames all = runOutputNames();
        all.files.insert(kRigSceneName);
        for (const char* mesh : {kDemoLidsFile, kDemoLowerClosedFile, kDemoUpperClosedFile, kDemoEyeFile})
            all.files.insert(rigFileName(mesh));
        return all;
    }();
    return names;
}

const OutputNames& runnerOutputNames() {
    static const OutputNames names = [] {
        OutputNames all = runOutputNames();
        // The demo's names already include the run's; the set drops the duplicates.
        all += demoOutputNames();
        return all;
    }();
    return names;
}

bool isRunnerFile(const std::string& name) { return runnerOutputNames().covers(name); }

} // namespace report
