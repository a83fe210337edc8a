/*
 * Holds the constant table behind the header's two extern declarations, which also give these
 * const objects external linkage.
 */
#include "node/ReadingRules.h"

// In the order the node declares the attributes.
const ReadingRule kReadingRules[] = {
    {"blend", kReadByMember, false},           {"twist", kReadByMember, false},
    {"offsetIn", kReadByMember, true},         {"offsetMid", kReadByMember, true},
    {"offsetOut", kReadByMember, true},        {"blink", kReadByPair, false},
    {"blinkBias", kReadByPair, false},         {"follow", kReadByMember, false},
    {"followMaxAngle", kReadByMember, false},  {"followOpen", kReadByMember, false},
    {"followClose", kReadByMember, false},     {"offsetInfluenceAngle", kReadByPair, false},
    {"maxDisplacement", kReadByTarget, false}, {"bulgeDisplacement", kReadByBulge, false},
    {"bulgeRadius", kReadByBulge, false},
};

// Counted from the initialiser, 15 rows now, so it follows a row added or removed; the header's
// array declaration has no size to take this from.
const unsigned int kReadingRuleCount = sizeof(kReadingRules) / sizeof(kReadingRules[0]);
