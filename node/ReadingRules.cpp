/*
 * Answers questions about element indices and modes with small stateless functions and one
 * constant table. An attribute's name finds its rule in the table, and the rule's reader then
 * turns an element's index into the index to read. The mode functions form a chain: the mode
 * returned for one element is passed in for the next, and the last one goes to modeAfterPass.
 */
#include "node/ReadingRules.h"

#include <cstring>

bool isOddMember(unsigned int index) { return index % 2 != 0; }
// Indices 4 and 5 both give 4 here, and 5 from pairOddIndex.
unsigned int pairEvenIndex(unsigned int index) { return isOddMember(index) ? index - 1 : index; }
unsigned int pairOddIndex(unsigned int index) { return pairEvenIndex(index) + 1; }
bool carriesBulge(unsigned int index) { return isOddMember(index); }
bool bulgeActive(double strength, double radius) { return strength != 0.0 && radius != 0.0; }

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

// The array's size is known only in this file, since the header declares it without bounds.
const unsigned int kReadingRuleCount = sizeof(kReadingRules) / sizeof(kReadingRules[0]);

const ReadingRule* findReadingRule(const char* attribute) {
    for (unsigned int r = 0; r < kReadingRuleCount; ++r) {
        // The match is exact and case-sensitive.
        if (std::strcmp(kReadingRules[r].attribute, attribute) == 0) return &kReadingRules[r];
    }
    return NULL;
}

unsigned int readIndex(ElementReader reader, unsigned int index) {
    return reader == kReadByPair ? pairOddIndex(index) : index;
}

const char* const kModeRunName = "Run";
const char* const kModeStoredName = "Stored";

bool readsStoredDisplacement(short mode, bool elementExists) { return elementExists && mode == kModeStored; }

short modeAfterElement(short mode, bool elementExists) {
    // kModeRequested never equals kModeStored, so once returned it sticks for the elements that
    // follow.
    return readsStoredDisplacement(mode, elementExists) ? mode : kModeRequested;
}

// NaN compares false and so is not measured.
bool measuresDisplacement(double value) { return value < 0.0; }

short modeAfterPass(short mode) { return mode == kModeRequested ? kModeStored : mode; }

const char* const kMeasureCommand = "lidMorphMeasure";
const char* const kMeasureIndexFlag = "-i";
const char* const kMeasureIndexFlagLong = "-index";

bool indexedByVertex(const char* attribute) {
    return std::strcmp(attribute, "weights") == 0 || std::strcmp(attribute, "targetWeights") == 0;
}
