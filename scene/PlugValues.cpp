/*
 * Reads a scene's JSON values into PlugValues by the kind of plug they are for, and sets them on a
 * node. readPlugValue picks the reader from the plug's kind and throws BadValue when the value
 * does not fit; applyPlugValue then goes by the PlugValue's own kind to the matching driver call.
 * A number lies in the PlugValue itself, while triples, matrices, meshes and element lists lie in
 * a Payload behind a shared pointer, read through the accessor that suits the kind.
 */
#include "scene/PlugValues.h"

#include "node/ReadingRules.h"
#include "base/Errors.h"

#include <algorithm>
#include <optional>

namespace scene {

namespace driver = lidhost::driver;
using Json = nlohmann::ordered_json;

namespace {

// A list is named with its length, so two numbers given to a triple read "takes three numbers, not
// a list of 2".
std::string kindWord(const Json& value) {
    if (value.is_string()) return "a string";
    if (value.is_boolean()) return "true or false";
    if (value.is_number()) return "a number";
    if (value.is_array()) return "a list of " + std::to_string(value.size());
    if (value.is_object()) return "an object";
    return "null";
}

bool allNumbers(const Json& value, std::size_t count) {
    if (!value.is_array() || value.size() != count) return false;
    for (const Json& item : value) {
        if (!item.is_number()) return false;
    }
    return true;
}

// An enum plug takes a field's name, matched exactly and with case, or a number, which is passed
// on without asking whether a field has it. The names gathered on the way serve only the error
// message.
double readNumber(const driver::PlugInfo& info, const Json& value) {
    if (!info.enumFields.empty()) {
        std::string names;
        for (const auto& field : info.enumFields) {
            if (value.is_string() && value.get<std::string>() == field.first) return field.second;
            names += (names.empty() ? "" : ", ") + field.first;
        }
        if (value.is_number()) return value.get<double>();
        throw base::BadValue("'" + info.attribute + "' takes one of " + names + " or its number, not " +
                             (value.is_string() ? base::quoteInput(value.get<std::string>()) : kindWord(value)));
    }
    if (!value.is_number()) throw base::BadValue("'" + info.attribute + "' takes a number, not " + kindWord(value));
    return value.get<double>();
}

// The arrays whose logical index is a vertex id of the deformed geometry, which a scene
// gives whole rather than one key per vertex.
bool givenByVertex(const driver::PlugInfo& info) { return indexedByVertex(info.attribute.c_str()); }

// The largest index a plug path can name.
const unsigned long kLastIndex = 999999999;

// "12" as vertex 12; the digits of a plug index, so that the object and the keys agree.
std::optional<unsigned int> vertexId(const std::string& key) {
    // Nine digits at most keep stoul from overflowing and the result within 32 bits. The digit
    // test also turns away "-7" and " 7", which stoul would accept. Leading zeros pass, so "07" is
    // vertex 7.
    if (key.empty() || key.size() > 9 || key.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return static_cast<unsigned int>(std::stoul(key));
}

// A null stays an element without a number, which is not the same as 0. Errors are thrown again
// with the element's place in front, so that one bad entry in a long list can be found.
std::optional<double> elementNumber(const driver::PlugInfo& info, const Json& value, const std::string& at) {
    if (value.is_null()) return std::nullopt;
    try {
        return readNumber(info, value);
    } catch (const base::BadValue& e) {
        throw base::BadValue(at + ": " + e.what());
    }
}

driver::ElementValues vertexValues(const driver::PlugInfo& info, const Json& value) {
    driver::ElementValues elements;
    elements.reserve(value.size());
    if (value.is_array()) {
        // A list of n entries has ids 0 to n - 1, so 1000000000 entries still fit and one more
        // does not.
        if (value.size() > kLastIndex + 1)
            throw base::BadValue("a list of " + std::to_string(value.size()) + " holds vertex ids beyond 999999999");
        // Ids taken from positions are ascending and distinct already, so a list needs neither the
        // sort nor the search for duplicates below.
        for (std::size_t k = 0; k < value.size(); ++k) {
            const std::string at = "[" + std::to_string(k) + "]";
            elements.emplace_back(static_cast<unsigned int>(k), elementNumber(info, value[k], at));
        }
        return elements;
    }
    for (const auto& item : value.items()) {
        const std::optional<unsigned int> id = vertexId(item.key());
        if (!id)
            throw base::BadValue(base::quoteInput(item.key()) +
                                 " is not a vertex id (a whole number, at most 9 digits)");
        elements.emplace_back(*id, elementNumber(info, item.value(), base::quoteInput(item.key())));
    }
    // "7" and "07" name one element; the plug would take the second silently.
    std::stable_sort(elements.begin(), elements.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Sorting has put equal ids side by side, so comparing neighbours is enough: the keys "7", "3"
    // and "07" become 3, 7, 7 and vertex 7 is refused.
    for (std::size_t e = 1; e < elements.size(); ++e) {
        if (elements[e].first == elements[e - 1].first)
            throw base::BadValue("vertex " + std::to_string(elements[e].first) + " is given twice");
    }
    return elements;
}

} // namespace

// One struct serves all the larger kinds, and a value fills just the field of its own kind; the
// others keep their defaults.
struct PlugValue::Payload {
    MVector triple;
    MMatrix matrix;
    std::optional<driver::Mesh> mesh; // an empty mesh costs an allocation
    driver::ElementValues elements;
};

PlugValue PlugValue::ofNumber(double number) {
    PlugValue value;
    value.kind = Kind::Number;
    value.number = number;
    return value;
}

// The payload is filled before it is attached to the value, so a PlugValue is not seen with a
// half-made one.
PlugValue PlugValue::holding(Kind kind, const std::function<void(Payload&)>& fill) {
    auto payload = std::make_shared<Payload>();
    fill(*payload);
    PlugValue value;
    value.kind = kind;
    value.m_payload = std::move(payload);
    return value;
}

PlugValue PlugValue::ofTriple(const MVector& triple) {
    return holding(Kind::Triple, [&](Payload& p) { p.triple = triple; });
}
PlugValue PlugValue::ofMatrix(const MMatrix& matrix) {
    return holding(Kind::Matrix, [&](Payload& p) { p.matrix = matrix; });
}
PlugValue PlugValue::ofMesh(const driver::Mesh& mesh) {
    return holding(Kind::Mesh, [&](Payload& p) { p.mesh = mesh; });
}
PlugValue PlugValue::ofElements(driver::ElementValues elements) {
    return holding(Kind::Elements, [&](Payload& p) { p.elements = std::move(elements); });
}

// A value without a payload, such as a number, reads from one shared empty Payload. It is static
// so that the references the accessors return stay valid.
const PlugValue::Payload& PlugValue::payload() const {
    static const Payload empty;
    return m_payload ? *m_payload : empty;
}

const MVector& PlugValue::triple() const { return payload().triple; }
const MMatrix& PlugValue::matrix() const { return payload().matrix; }
const driver::ElementValues& PlugValue::elements() const { return payload().elements; }
// Two things can be missing, the payload itself or the mesh inside a payload of another kind; both
// give the same empty mesh.
const driver::Mesh& PlugValue::mesh() const {
    static const driver::Mesh none;
    return m_payload && m_payload->mesh ? *m_payload->mesh : none;
}

MMatrix readMatrix(const Json& value) {
    if (!allNumbers(value, 16)) {
        throw base::BadValue("a matrix is a list of 16 numbers, row by row, not " + kindWord(value));
    }
    MMatrix m;
    for (unsigned int row = 0; row < 4; ++row) {
        // The flat list runs row by row: entry 7 is row 1, column 3.
        for (unsigned int col = 0; col < 4; ++col) m.matrix[row][col] = value[row * 4 + col].get<double>();
    }
    return m;
}

PlugValue readPlugValue(const driver::PlugInfo& info, const Json& value, const MeshResolver& meshes) {
    // Null is settled before the kind is looked at, so it is accepted for an element of any kind,
    // compounds included, and refused for a plug that is not an element.
    if (value.is_null()) {
        if (!info.isElement)
            throw base::BadValue("null creates an array element, and '" + info.attribute + "' is not one");
        return PlugValue();
    }
    switch (info.kind) {
    case driver::PlugKind::Number:
        return PlugValue::ofNumber(readNumber(info, value));
    case driver::PlugKind::Triple:
        if (!allNumbers(value, 3))
            throw base::BadValue("'" + info.attribute + "' takes three numbers, not " + kindWord(value));
        return PlugValue::ofTriple(MVector(value[0].get<double>(), value[1].get<double>(), value[2].get<double>()));
    case driver::PlugKind::Matrix:
        return PlugValue::ofMatrix(readMatrix(value));
    case driver::PlugKind::Mesh:
        // The caller's resolver decides what the JSON stands for, so this code does not know how a
        // mesh is named or found.
        return PlugValue::ofMesh(meshes(value));
    case driver::PlugKind::Compound:
        throw base::BadValue("'" + info.attribute +
                             "' is a compound: set its children, or give null to create the element");
    case driver::PlugKind::Array:
        // Only arrays indexed by vertex can be given whole. Others must be set element by element,
        // and the two messages differ so that the list and object forms are offered just where
        // they work.
        if (!givenByVertex(info))
            throw base::BadValue("'" + info.attribute + "' is an array: give an element index, as in " +
                                 info.attribute + "[0]");
        if (!value.is_array() && !value.is_object()) {
            throw base::BadValue(
                "'" + info.attribute + "' is an array: give an element index, as in " + info.attribute +
                "[0], a list of numbers by vertex id or an object of vertex id: number, not " + kindWord(value));
        }
        return PlugValue::ofElements(vertexValues(info, value));
    }
    return PlugValue();
}

// The value's kind is taken to suit the plug, as it does when readPlugValue made it from that
// plug's PlugInfo; nothing here compares the two.
void applyPlugValue(driver::Node& node, const std::string& plug, const PlugValue& value) {
    switch (value.kind) {
    case PlugValue::Kind::Element:
        driver::createElement(node, plug);
        break;
    case PlugValue::Kind::Number:
        driver::setNumber(node, plug, value.number);
        break;
    case PlugValue::Kind::Triple:
        driver::setTriple(node, plug, value.triple());
        break;
    case PlugValue::Kind::Matrix:
        driver::setMatrix(node, plug, value.matrix());
        break;
    case PlugValue::Kind::Mesh:
        driver::setMesh(node, plug, value.mesh());
        break;
    case PlugValue::Kind::Elements:
        driver::setElements(node, plug, value.elements());
        break;
    }
}

// Only numbers have a check of their own. A value of another kind is really applied, so the node
// passed in must be one that may be changed.
void checkPlugValue(driver::Node& node, const std::string& plug, const PlugValue& value) {
    if (value.kind == PlugValue::Kind::Number) return driver::checkNumber(node, plug, value.number);
    applyPlugValue(node, plug, value);
}

} // namespace scene
