// Counts every allocation in the process (the loaded module and the stand-in included), so a
// benchmark can report how many one pass makes.
#pragma once

#include <cstdint>

namespace bench {

std::uint64_t allocationCount();

} // namespace bench
