#ifndef LIDMORPH_NODE_READINGRULES_H
#define LIDMORPH_NODE_READINGRULES_H

// The node's reading contract: at which element of which array the pass reads each value,
// when an element is active, what computeDisplacements holds, how the pass decides to measure
// a target's maxDisplacement, and which arrays are indexed by vertex id. The pass reads
// through it, and so do the tools that tell a rigger what the pass makes of a value (the
// check, the scene reader, the Python module, the viewer), so that what they say is what the
// pass does.

// ---- Target pairs: inputTarget elements 2k and 2k+1

// Whether the element at this logical index is its pair's odd member.
bool isOddMember(unsigned int index);
// The logical indices of the pair the element at `index` belongs to.
unsigned int pairEvenIndex(unsigned int index);
unsigned int pairOddIndex(unsigned int index);
// Only odd elements bulge, whether or not they hold a mesh.
bool carriesBulge(unsigned int index);
// An element processed by the member blend: its inputMesh holds a mesh. One carrying a bulge
// bulges when neither its strength (envelope x bulgeDisplacement) nor its radius is 0.
bool bulgeActive(double strength, double radius);

// ---- The per-target arrays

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
// Null for an attribute no rule names.
const ReadingRule* findReadingRule(const char* attribute);

// The logical index at which the pass reads the rule's array for the element at `index`.
unsigned int readIndex(ElementReader reader, unsigned int index);

// ---- computeDisplacements and the measurement of maxDisplacement

const short kModeRun = 0;
const short kModeStored = 1;
// Within a pass: it asked for a measurement, and stores "Stored" when it ends.
const short kModeRequested = -1;
// The enumeration's field names, by value.
extern const char* const kModeRunName;
extern const char* const kModeStoredName;

// A processed element's stored value is used as it is only in "Stored" mode and when the
// element exists; otherwise the pass asks for a measurement (resets the element to -1), and
// every element it processes after that one is measured too.
bool readsStoredDisplacement(short mode, bool elementExists);
// The mode from then on: kModeRequested once a measurement was asked for.
short modeAfterElement(short mode, bool elementExists);
// A value below 0 (-1, or the default a null leaves) is measured, and the measurement stored.
bool measuresDisplacement(double value);
// What the node holds once the pass ends.
short modeAfterPass(short mode);

// The measuring command, and its flag naming the elements it measures and stores ("Stored"
// after); without the flag it measures every element that holds a target mesh.
extern const char* const kMeasureCommand;
extern const char* const kMeasureIndexFlag;
extern const char* const kMeasureIndexFlagLong;

// ---- Arrays indexed by vertex id of the deformed geometry

// The deformer's painted weights (weightList[g].weights) and a target's (targetWeights): the
// leaf attribute's long name.
bool indexedByVertex(const char* attribute);

#endif
