// Reads back the OBJ frames `lidmorph run` writes: comment lines, `v x y z` records and `f`
// records, nothing else. Far faster than a general OBJ reader on frames of a production head,
// and strict, so that a file that is not a run's frame is refused rather than half read.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace diff {

// Every vertex in file order, read exactly ("nan", "inf" and "-inf" as written for points
// that are not finite); throws InputError naming `shown` and the line.
std::vector<std::array<float, 3>> readFramePoints(std::string_view text, const std::string& shown);

} // namespace diff
