/*
 * Collects the warnings of successive frames, merging repeats of one trap into a single entry with
 * the frames it held in. add keeps the entries in the order first met, and warnings turns their
 * frame lists into ranges and text.
 */
#include "check/Findings.h"

namespace check {

// Expects frames in ascending order without repeats, as add stores them when frames are played in
// order.
std::vector<std::pair<int, int>> frameRanges(const std::vector<int>& frames) {
    std::vector<std::pair<int, int>> ranges;
    for (int frame : frames) {
        if (!ranges.empty() && ranges.back().second + 1 == frame) {
            ranges.back().second = frame;
        } else {
            ranges.emplace_back(frame, frame);
        }
    }
    return ranges;
}

std::string framesText(const std::vector<std::pair<int, int>>& ranges, int total) {
    int count = 0;
    for (const auto& [first, last] : ranges) count += last - first + 1;
    // Ranges (2, 4) and (7, 7) count 4 frames: with a total of 4 nothing is written, with 9 the
    // text is " (frames 2 to 4, 7)".
    if (total == 0 || count == total || ranges.empty()) return "";
    if (ranges.size() == 1 && ranges[0].first == ranges[0].second)
        return " (frame " + std::to_string(ranges[0].first) + ")";
    std::string text;
    for (const auto& [first, last] : ranges) {
        text += (text.empty() ? "" : ", ") + std::to_string(first);
        if (last > first) text += " to " + std::to_string(last);
    }
    return " (frames " + text + ")";
}

void Findings::add(const SceneWarning& warning, int frame) {
    // The wording is not part of the key, so a trap whose text changes between frames keeps its
    // first one.
    const std::string key = warning.code + '\n' + warning.where + '\n' + warning.plug + '\n' + warning.scope;
    auto found = m_index.find(key);
    if (found == m_index.end()) {
        found = m_index.emplace(key, m_found.size()).first;
        m_found.push_back({warning, {}});
    }
    std::vector<int>& frames = m_found[found->second].second;
    // Comparing with the last frame alone is enough while the calls for one entry come in frame
    // order.
    if (frames.empty() || frames.back() != frame) frames.push_back(frame);
}

std::vector<SceneWarning> Findings::warnings(int total) const {
    std::vector<SceneWarning> result;
    for (const auto& [warning, frames] : m_found) {
        result.push_back(warning);
        if (total > 0) result.back().frames = frameRanges(frames);
        result.back().what += framesText(result.back().frames, total);
    }
    return result;
}

} // namespace check
