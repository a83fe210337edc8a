// A plug value as a panel's caption prints it: numbers and triples as they are, a matrix as
// the turn, position and scale a rigger set (rotation angles in the default xyz order).
#pragma once

#include "scene/PlugValues.h"

#include <maya/MMatrix.h>

#include <string>

namespace preview {

// "X -15°", "Y 25° at (4.92881, 151.5, -1.00215)", "scale (-1, 1, 1) at (-3.2, 151.5, 0.8)",
// "identity".
std::string matrixCaption(const MMatrix& matrix);
std::string plugValueCaption(const scene::PlugValue& value);

} // namespace preview
