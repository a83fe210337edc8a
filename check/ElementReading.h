// Whether the pass reads an element of one of the node's per-target arrays at all, from the
// node's reading table, and the check's code for one it never reads: for a panel that offers
// only what acts (the viewer's).
#pragma once

#include <optional>
#include <string>

namespace check {

// `pairHasMesh`: either inputTarget element of the index's pair holds a mesh; `targetHasMesh`:
// inputTarget[index] holds one; `targetExists`: inputTarget[index] exists. None for an element
// the pass reads, or an array it does not read per target.
std::optional<std::string> unreadElementCode(const std::string& array, unsigned int index, bool pairHasMesh,
                                             bool targetHasMesh, bool targetExists);

} // namespace check
