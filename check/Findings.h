// The check's findings over a scene's frames: each trap of each value once, in the order first
// met, with the frames it holds in, whatever values the other plugs take meanwhile.
#pragma once

#include "check/SceneCheck.h"

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace check {

class Findings {
public:
    // The trap holds in `frame` (0: a scene without frames, after its setup).
    void add(const SceneWarning& warning, int frame);
    // Each as first met, its frames named where they are not all `total`.
    std::vector<SceneWarning> warnings(int total) const;

private:
    std::map<std::string, std::size_t> m_index; // by code, value and plug
    std::vector<std::pair<SceneWarning, std::vector<int>>> m_found;
};

// The frames as ranges from 1: 2, 3, 4, 7 gives (2, 4), (7, 7).
std::vector<std::pair<int, int>> frameRanges(const std::vector<int>& frames);
// "": every one of `total` frames; otherwise " (frame 3)", " (frames 2 to 5)",
// " (frames 2 to 3, 5, 7 to 9)".
std::string framesText(const std::vector<std::pair<int, int>>& ranges, int total);

} // namespace check
