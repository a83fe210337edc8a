// The nearest attribute name to one that the node does not have, for "did you mean".
#pragma once

#include "Driver.h"

#include <string>

namespace runner {

// For a plug path whose first unknown name is at some level, " (did you mean 'blend'?)",
// naming the closest long name at that level; empty when every name is known or the
// unknown one is merely misplaced (a child named at the top level).
std::string didYouMean(const lidhost::driver::NodeTypeInfo& type, const std::string& plug);

} // namespace runner
