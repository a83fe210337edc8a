// Scene JSON read strictly and in time proportional to its size, keeping the file's key order.
#pragma once

#include "base/Errors.h"

#include <nlohmann/json.hpp>

#include <string>

namespace scene {

// Text nested deeper than the readers go; the message names the line and column.
class TooDeepJson : public base::BadValue {
public:
    using base::BadValue::BadValue;
};

// A key given twice in one object. It names the key by its place among all the keys of the
// text, first 0, for a reader that knows where keys start to place the message.
class DuplicateKey : public base::BadValue {
public:
    DuplicateKey(const std::string& what, std::size_t keyIndex) : base::BadValue(what), m_keyIndex(keyIndex) {}
    std::size_t keyIndex() const { return m_keyIndex; }

private:
    std::size_t m_keyIndex;
};

// Throws DuplicateKey for a key given twice in one object (the file order of setAttr is
// meaningful, and a second value for a plug would silently replace the first), TooDeepJson for
// text nested deeper than the bound, and the JSON library's parse_error for text that is not
// JSON.
nlohmann::ordered_json parseStrictJson(const std::string& text);

} // namespace scene
