// The reader's fallback: a file that holds what tinyobjloader may read otherwise than the
// checked records (lines, comments after records, unusual spacing) is built by tinyobjloader,
// as every mesh once was, after the check has passed it.
#pragma once

#include "Driver.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace meshio {

// Throws InputError naming `shownPath` when tinyobjloader refuses the text or reads another
// number of vertices than `vertexCount`.
lidhost::driver::Mesh tinyobjMesh(std::string_view text, const std::string& shownPath, std::size_t vertexCount);

} // namespace meshio
