// The list of an array's elements the data handles walk (ElementTable in Model.h).
#pragma once

#include "Model.h"

namespace lidhost {

using Elements = decltype(Value::elements);

// Makes the array's list if it has none or it no longer holds, and returns its generation.
// Passes on several threads may open handles on one array at once: the making is serialised.
unsigned long listElements(Value& array);

// The list's generation while it still holds, else 0.
inline unsigned long listedGeneration(const Value& array) {
    const ElementTable& table = array.table;
    return table.generation != 0 && table.slots.size() == array.elements.size() ? table.generation : 0u;
}

} // namespace lidhost
