// The nearest attribute name to one that the node does not have, for "did you mean".
#pragma once

#include "Driver.h"

#include <string>

namespace scene {

// For a plug path whose first unknown name is at some level, " (did you mean 'blend'?)",
// naming the closest long name at that level, or a child's place when a name at the top is
// nearer to a child's (eyeMatrx[1]: 'inputTarget[1].eyeMatrix'); for a child named at the
// top, its place with the index given (eyeMatrix[1]: 'inputTarget[1].eyeMatrix'). Empty when
// every name is known, or a misplaced name has no place to show.
std::string didYouMean(const lidhost::driver::NodeTypeInfo& type, const std::string& plug);

// How far apart two names are for "did you mean": edits of one character, ignoring case.
std::size_t nameDistance(const std::string& a, const std::string& b);

} // namespace scene
