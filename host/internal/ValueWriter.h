// The one way a number or a triple reaches a node's stored values, whether the host's setAttr,
// a plug-in's MPlug::setValue or an MDataHandle::set writes it: every route applies the same
// checks (hard limits, enum fields, whole numbers for integer kinds, the range of the kind),
// except where the platform itself treats a route differently, which lives here, named.
#pragma once

#include "Model.h"

#include <functional>

namespace lidhost {

enum class WriteRoute {
    SetAttr,      // the host's setAttr (the driver); no -clamp flag is modelled
    PlugSetValue, // MPlug::setValue from a plug-in
    DataHandle,   // MDataHandle::set: a node writing its own data block during compute
};

enum class WriteResult {
    Written,
    WrongKind,        // not a number (or not a triple) attribute
    BeyondLimits,     // outside the attribute's hard minimum or maximum
    UnknownEnumField, // no field of the enum has that value
    NotWhole,         // a fraction (or NaN) for an integer kind
    DoesNotFit,       // beyond the range of the integer kind (a short, an int ...)
    NoValue,          // the target could not be had
};

// Where the value goes, asked for only once the value passed the checks, so that a refused
// write creates no element.
using WriteTarget = std::function<Value*()>;

// The platform's difference between the routes: hard limits are a set-time check on plugs,
// so setAttr and MPlug::setValue refuse a value beyond them (no clamping), while what a node
// writes into its own data block is stored as computed, as connected data is.
LIDHOST_API bool appliesHardLimits(WriteRoute route);

// What writeNumber would answer, without writing.
LIDHOST_API WriteResult checkNumber(const Attribute& attribute, double number, WriteRoute route);

// `number` into the stored value of `attribute`. For a component of a triple, `attribute` is
// the child (offsetInY) and the target the triple's value.
LIDHOST_API WriteResult writeNumber(const Attribute& attribute, double number, WriteRoute route,
                                    const WriteTarget& target);

// Three numbers into the stored value of a numeric triple; each component is checked as its
// child attribute, and nothing is written unless all three pass.
LIDHOST_API WriteResult writeTriple(const Attribute& attribute, const MVector& numbers, WriteRoute route,
                                    const WriteTarget& target);

// What a refusal means, for messages: "beyond the attribute's hard limits" ...
LIDHOST_API const char* writeResultText(WriteResult result);

} // namespace lidhost
