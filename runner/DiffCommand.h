// `lidmorph diff A B`: compares two runs (output folders of `lidmorph run`, or their
// reports) and says whether, where and by how much they differ. Exit status as diff's own:
// 0 the runs agree within the tolerance, 1 they differ, 2 bad input.
#pragma once

#include "diff/RunDiff.h"

#include <string>

namespace runner {

struct DiffOptions {
    std::string a, b;
    diff::Tolerance tolerance;
    bool json = false;
};

int diffCommand(const DiffOptions& options);

} // namespace runner
