#ifndef LIDMORPH_NODE_READINGRULES_H
#define LIDMORPH_NODE_READINGRULES_H

// How the pass reads each of the node's per-target arrays: at whose index it reads an element,
// and what an element that does not exist counts as. The rig's check reads this same table, so
// that what it says of a value is what the pass does with it.

enum ElementReader {
    kReadByMember, // at each member's own index, while either member of its pair is processed
    kReadByPair,   // for the pair, at its odd index only
    kReadByBulge,  // by the bulge, at odd inputTarget indices only, with or without a mesh
    kReadByTarget  // at the index of an inputTarget element that holds a mesh
};

struct ReadingRule {
    const char* attribute; // the long name
    ElementReader reader;
    bool triple; // a double3; the others are single numbers
};

// An element that does not exist reads as 0 (a triple as the zero vector).
const double kAbsentElementValue = 0.0;

extern const ReadingRule kReadingRules[];
extern const unsigned int kReadingRuleCount;

#endif
