#include "scene/StrictJson.h"

#include "scene/Errors.h"

#include <unordered_set>
#include <utility>
#include <vector>

namespace runner {

using Json = nlohmann::ordered_json;

namespace {

// Builds the document as the library's own reader does, but appends each member to its object
// directly: the ordered object looks a key up by walking its members, which made an object of
// n keys cost n² to read. The set of each open object's keys both finds a repeated key and
// makes that walk needless.
class StrictBuilder : public nlohmann::json_sax<Json> {
public:
    explicit StrictBuilder(Json& root) : m_root(root) {}

    bool null() override { return put(Json()) != nullptr; }
    bool boolean(bool value) override { return put(Json(value)) != nullptr; }
    bool number_integer(number_integer_t value) override { return put(Json(value)) != nullptr; }
    bool number_unsigned(number_unsigned_t value) override { return put(Json(value)) != nullptr; }
    bool number_float(number_float_t value, const string_t&) override { return put(Json(value)) != nullptr; }
    bool string(string_t& value) override { return put(Json(std::move(value))) != nullptr; }
    bool binary(binary_t& value) override { return put(Json(std::move(value))) != nullptr; }

    bool start_object(std::size_t) override {
        m_open.push_back(put(Json::object()));
        m_keys.emplace_back();
        return true;
    }
    bool key(string_t& key) override {
        if (!m_keys.back().insert(key).second) throw BadValue("duplicate key " + quoteInput(key));
        m_key = std::move(key);
        return true;
    }
    bool end_object() override {
        m_open.pop_back();
        m_keys.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        m_open.push_back(put(Json::array()));
        m_keys.emplace_back(); // kept level with m_open; an array has no keys
        return true;
    }
    bool end_array() override { return end_object(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
        // The same exception the library's reader throws, so its message stays as it was.
        if (const auto* parse = dynamic_cast<const nlohmann::detail::parse_error*>(&error)) throw *parse;
        if (const auto* range = dynamic_cast<const nlohmann::detail::out_of_range*>(&error)) throw *range;
        throw error;
    }

private:
    // The new value's place: the root, the end of the open array, or the open object's member
    // under the last key. A value's place does not move while it is open, since only the
    // innermost open value grows.
    Json* put(Json&& value) {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json& parent = *m_open.back();
        if (parent.is_array()) {
            Json::array_t& array = parent.get_ref<Json::array_t&>();
            array.push_back(std::move(value));
            return &array.back();
        }
        Json::object_t::Container& members = parent.get_ref<Json::object_t&>();
        members.emplace_back(std::move(m_key), std::move(value));
        return &members.back().second;
    }

    Json& m_root;
    std::vector<Json*> m_open;
    std::vector<std::unordered_set<std::string>> m_keys;
    std::string m_key;
};

} // namespace

Json parseStrictJson(const std::string& text) {
    Json root;
    StrictBuilder builder(root);
    Json::sax_parse(text, &builder);
    return root;
}

} // namespace runner
