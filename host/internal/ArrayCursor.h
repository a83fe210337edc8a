// An array data handle's place on its element, kept as the one pointer a map iterator is, so
// that the public header needs no container type.
#pragma once

#include "Model.h"

#include <cstring>
#include <map>
#include <type_traits>

namespace lidhost {

using Elements = std::map<unsigned int, Value>;

static_assert(sizeof(Elements::iterator) == sizeof(void*) && std::is_trivially_copyable<Elements::iterator>::value,
              "an array cursor holds a map iterator in a pointer");

inline void* cursorOf(Elements::iterator it) {
    void* cursor;
    std::memcpy(&cursor, &it, sizeof cursor);
    return cursor;
}

inline Elements::iterator iteratorOf(void* cursor) {
    Elements::iterator it;
    std::memcpy(static_cast<void*>(&it), &cursor, sizeof cursor); // trivially copyable, as asserted
    return it;
}

} // namespace lidhost
