/*
 * Checks a number against an attribute's kind, hard limits, integer range and enum fields, and
 * stores it only when every check passes. The two write functions run checkNumber first and ask
 * the target callback for the stored value afterwards, so a refused number never reaches the
 * callback and changes nothing. The route decides whether hard limits count and whether the write
 * is tallied as an input write inside a pass. Each outcome comes back as a WriteResult.
 */
#include "ValueWriter.h"

#include <cmath>
#include <limits>

namespace lidhost {

namespace {

// NaN compares false with everything, so the two range tests would let it through; it is refused
// up front when either limit exists. The limits themselves pass: with 0 and 1 set, both 0 and 1
// are accepted.
bool withinLimits(const Attribute& a, double number) {
    if (std::isnan(number)) return !(a.hasMin || a.hasMax);
    if (a.hasMin && number < a.minValue) return false;
    if (a.hasMax && number > a.maxValue) return false;
    return true;
}

bool isScalar(const Attribute& a) {
    return a.kind == AttributeKind::Enum || (a.kind == AttributeKind::Numeric && a.children.empty());
}

// The range of an integer kind; false for the real kinds.
bool integerRange(const Attribute& a, double& low, double& high) {
    if (a.kind == AttributeKind::Enum) {
        low = std::numeric_limits<short>::min();
        high = std::numeric_limits<short>::max();
        return true;
    }
    switch (a.numericType) {
    case MFnNumericData::kBoolean:
        low = 0;
        high = 1;
        return true;
    case MFnNumericData::kByte:
        low = 0;
        high = 255;
        return true;
    case MFnNumericData::kChar:
        low = std::numeric_limits<signed char>::min();
        high = std::numeric_limits<signed char>::max();
        return true;
    case MFnNumericData::kShort:
        low = std::numeric_limits<short>::min();
        high = std::numeric_limits<short>::max();
        return true;
    case MFnNumericData::kInt:
        low = std::numeric_limits<int>::min();
        high = std::numeric_limits<int>::max();
        return true;
    default:
        return false;
    }
}

} // namespace

WriteResult checkNumber(const Attribute& a, double number, WriteRoute route) {
    if (!isScalar(a)) return WriteResult::WrongKind;
    if (appliesHardLimits(route) && !withinLimits(a, number)) return WriteResult::BeyondLimits;
    double low = 0.0, high = 0.0;
    if (integerRange(a, low, high)) {
        // Written as a negated equality so that NaN, which equals nothing, is refused here. An
        // infinity equals its own floor and is caught by the range test below.
        if (!(number == std::floor(number))) return WriteResult::NotWhole;
        if (number < low || number > high) return WriteResult::DoesNotFit;
    }
    if (a.kind == AttributeKind::Enum) {
        bool known = false;
        // An enum without fields refuses every number.
        for (const auto& field : a.enumFields) known = known || field.second == number;
        if (!known) return WriteResult::UnknownEnumField;
    }
    return WriteResult::Written;
}

namespace {
double& component(Value& v, int index) { return index == 0 ? v.vec.x : index == 1 ? v.vec.y : v.vec.z; }
} // namespace

bool appliesHardLimits(WriteRoute route) { return route != WriteRoute::DataHandle; }

namespace {
// A compute that sets its node's inputs works on the stand-in, but the platform's guides keep
// a compute to its outputs: counted, so that a test can show which passes only read.
void noteWrite(const Attribute& attribute, WriteRoute route) {
    // Only writable attributes count as inputs, and a SetAttr write is not counted even while a
    // pass is active.
    if (route != WriteRoute::SetAttr && attribute.writable && PassScope::active()) {
        ++Registry::instance().inputWritesInPasses;
    }
}
} // namespace

WriteResult writeNumber(const Attribute& attribute, double number, WriteRoute route, const WriteTarget& target) {
    const WriteResult result = checkNumber(attribute, number, route);
    if (result != WriteResult::Written) return result;
    Value* value = target();
    if (!value) return WriteResult::NoValue;
    noteWrite(attribute, route);
    const Attribute* parent = attribute.parent;
    // A child of a numeric compound is stored in its parent's vec, so target must hand back the
    // parent's value; child index 1 then sets vec.y.
    if (parent && parent->isNumericCompound()) {
        component(*value, parent->childIndex(&attribute)) = number;
    } else {
        storeNumber(*value, attribute, number);
    }
    return WriteResult::Written;
}

WriteResult writeTriple(const Attribute& attribute, const MVector& numbers, WriteRoute route,
                        const WriteTarget& target) {
    if (!attribute.isNumericCompound() || attribute.children.size() != 3) return WriteResult::WrongKind;
    // All three numbers are checked before the store, so a refused third one leaves the first two
    // unwritten too.
    for (unsigned int c = 0; c < 3; ++c) {
        const WriteResult result = checkNumber(*attribute.children[c], numbers[c], route);
        if (result != WriteResult::Written) return result;
    }
    Value* value = target();
    if (!value) return WriteResult::NoValue;
    noteWrite(attribute, route);
    value->vec = numbers;
    return WriteResult::Written;
}

const char* writeResultText(WriteResult result) {
    switch (result) {
    case WriteResult::Written:
        return "written";
    case WriteResult::WrongKind:
        return "the attribute does not hold that kind of value";
    case WriteResult::BeyondLimits:
        return "beyond the attribute's hard limits";
    case WriteResult::UnknownEnumField:
        return "no enum field has that value";
    case WriteResult::NotWhole:
        return "the attribute holds whole numbers";
    case WriteResult::DoesNotFit:
        return "beyond the range of the attribute's kind";
    case WriteResult::NoValue:
        return "no stored value to write to";
    }
    return "refused";
}

} // namespace lidhost
