// The numbers of the page's binary messages, as its typed arrays read them: in the machine's
// own byte order, which is the page's on every machine the viewer is built for.
#pragma once

#include <cstdint>
#include <string>

namespace viewer {

inline void putU32(std::string& out, std::uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

} // namespace viewer
