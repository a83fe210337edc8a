#include "scene/StrictJson.h"

#include "base/Errors.h"
#include "base/JsonLimits.h"

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace scene {

using Json = nlohmann::ordered_json;

namespace {

using Member = std::pair<std::string, Json>;

// The keys an object read so far holds, as indices of its members with their hashes: open
// addressing, so that a key is looked up in constant time and costs no copy of its text.
class KeyTable {
public:
    // False when members[index]'s key is an earlier member's.
    bool insert(const std::vector<Member>& members, std::size_t index) {
        if ((m_count + 1) * 2 > m_slots.size()) grow();
        const std::string_view key = members[index].first;
        const std::size_t hash = std::hash<std::string_view>()(key);
        for (std::size_t at = hash & (m_slots.size() - 1);; at = (at + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[at];
            if (slot.member == 0) {
                slot = {hash, index + 1};
                ++m_count;
                return true;
            }
            if (slot.hash == hash && members[slot.member - 1].first == key) return false;
        }
    }

    void clear() {
        // A large table is not kept for the small objects that follow at its depth.
        if (m_slots.size() > 64) {
            m_slots = std::vector<Slot>();
        } else {
            std::fill(m_slots.begin(), m_slots.end(), Slot());
        }
        m_count = 0;
    }

private:
    struct Slot {
        std::size_t hash = 0;
        std::size_t member = 0; // index + 1; 0: empty
    };

    void grow() {
        std::vector<Slot> old(std::max<std::size_t>(16, m_slots.size() * 2));
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (slot.member == 0) continue;
            std::size_t at = slot.hash & (m_slots.size() - 1);
            while (m_slots[at].member != 0) at = (at + 1) & (m_slots.size() - 1);
            m_slots[at] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

// One open object or array. An object's members are gathered here and moved into it when it
// closes: the ordered object looks a key up by walking its members, which made an object of
// n keys cost n² to read, and copies every key when it grows.
struct Level {
    Json* value = nullptr;
    std::vector<Member> members;
    KeyTable keys;
};

// Builds the document as the library's own reader does, refusing a key given twice in one
// object.
struct TooDeep {};

class StrictBuilder : public nlohmann::json_sax<Json> {
public:
    explicit StrictBuilder(Json& root) : m_root(root) {}

    bool null() override { return put(Json()); }
    bool boolean(bool value) override { return put(Json(value)); }
    bool number_integer(number_integer_t value) override { return put(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return put(Json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return put(Json(value)); }
    bool string(string_t& value) override { return put(Json(std::move(value))); }
    bool binary(binary_t& value) override { return put(Json(std::move(value))); }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t& key) override {
        Level& level = m_levels[m_depth - 1];
        level.members.emplace_back(std::move(key), Json());
        if (!level.keys.insert(level.members, level.members.size() - 1))
            throw DuplicateKey("duplicate key " + base::quoteInput(level.members.back().first), m_keysRead);
        ++m_keysRead;
        return true;
    }
    bool end_object() override {
        Level& level = m_levels[m_depth - 1];
        Json::object_t::Container& object = level.value->get_ref<Json::object_t&>();
        object.reserve(level.members.size());
        for (Member& member : level.members) object.emplace_back(std::move(member.first), std::move(member.second));
        level.members.clear();
        level.keys.clear();
        return close();
    }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        // The same exception the library's reader throws, so its message stays as it was.
        if (const auto* parse = dynamic_cast<const nlohmann::detail::parse_error*>(&error)) throw *parse;
        if (const auto* range = dynamic_cast<const nlohmann::detail::out_of_range*>(&error)) throw *range;
        throw error;
    }

private:
    // The new value's place: the root, the end of the open array, or the member of the open
    // object under its last key. A value's place does not move while it is open, since only
    // the innermost open value grows.
    Json* place(Json&& value) {
        if (m_depth == 0) {
            m_root = std::move(value);
            return &m_root;
        }
        Level& level = m_levels[m_depth - 1];
        if (level.value->is_array()) {
            Json::array_t& array = level.value->get_ref<Json::array_t&>();
            array.push_back(std::move(value));
            return &array.back();
        }
        level.members.back().second = std::move(value);
        return &level.members.back().second;
    }

    bool put(Json&& value) {
        place(std::move(value));
        return true;
    }

    bool open(Json&& value) {
        // The library reads without recursion, but printing a value recurses once per level.
        if (m_depth >= static_cast<std::size_t>(base::kMostJsonDepth)) throw TooDeep{};
        Json* placed = place(std::move(value));
        // Levels are kept for reuse: a document holds many small arrays (points) at one depth.
        if (m_depth == m_levels.size()) m_levels.emplace_back();
        m_levels[m_depth++].value = placed;
        return true;
    }

    bool close() {
        --m_depth;
        return true;
    }

    Json& m_root;
    std::vector<Level> m_levels;
    std::size_t m_depth = 0;
    std::size_t m_keysRead = 0; // in the whole text
};

} // namespace

Json parseStrictJson(const std::string& text) {
    Json root;
    StrictBuilder builder(root);
    try {
        Json::sax_parse(text, &builder);
    } catch (const TooDeep&) {
        // The text is JSON up to there, so the scan finds the place the reader stopped at.
        const auto at = base::tooDeepAt(text);
        throw TooDeepJson(at ? base::tooDeepMessage(*at)
                             : "nested more than " + std::to_string(base::kMostJsonDepth) + " levels deep");
    }
    return root;
}

} // namespace scene
