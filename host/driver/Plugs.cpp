// Nodes, meshes and plugs addressed by path, as the application's setAttr/getAttr do.
#include "DeviceEvaluation.h"
#include "DirtyPropagation.h"
#include "Driver.h"
#include "Model.h"
#include "Printable.h"
#include "ValueWriter.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace lidhost::driver {

// ---- Mesh

struct Mesh::Holder {
    Ref<MeshData> data;
};

// Starts with an empty MeshData in place, which is why the accessors below dereference
// m_holder->data without a null check.
Mesh::Mesh() : m_holder(std::make_shared<Holder>()) { m_holder->data = Ref<MeshData>(new MeshData()); }

// Flattens both lists and leaves the checking to fromArrays. Faces {0,1,2} and {0,2,3} become
// counts 3, 3 and vertices 0,1,2,0,2,3. Coordinates are narrowed from double to float here.
Mesh Mesh::fromPoints(const std::vector<std::array<double, 3>>& points, const std::vector<std::vector<int>>& faces) {
    std::vector<float> flat;
    flat.reserve(points.size() * 3);
    for (const auto& p : points) {
        for (double c : p) flat.push_back(static_cast<float>(c));
    }
    std::vector<int> counts, vertices;
    counts.reserve(faces.size());
    for (const std::vector<int>& face : faces) {
        counts.push_back(static_cast<int>(face.size()));
        vertices.insert(vertices.end(), face.begin(), face.end());
    }
    return fromArrays(std::move(flat), std::move(counts), std::move(vertices));
}

// Checks the three arrays against each other before a Mesh is made, so a refused input throws
// Error and leaves nothing half built. Counts 3 and 4 need exactly seven indices, each from 0 to
// one below the number of points. Readers such as faces() rely on this and do no checking of their
// own.
Mesh Mesh::fromArrays(std::vector<float> points, std::vector<int> faceCounts, std::vector<int> faceVertices) {
    if (points.size() % 3 != 0) throw Error("the points are not x y z triples");
    const std::size_t pointCount = points.size() / 3;
    std::size_t at = 0;
    for (std::size_t f = 0; f < faceCounts.size(); ++f) {
        if (faceCounts[f] < 3) throw Error("face " + std::to_string(f) + " has fewer than 3 points");
        // Compared as what is left rather than as a sum: `at` never passes the size, so the
        // unsigned subtraction cannot wrap, and the check above has ruled out a negative count
        // before the cast.
        if (faceVertices.size() - at < static_cast<std::size_t>(faceCounts[f])) {
            throw Error("face " + std::to_string(f) + " lacks point indices");
        }
        // The loop advances the outer `at`, so the next face starts where this one ended, and
        // after the last face `at` is the number of indices used.
        for (const std::size_t end = at + static_cast<std::size_t>(faceCounts[f]); at < end; ++at) {
            const int index = faceVertices[at];
            if (index < 0 || static_cast<std::size_t>(index) >= pointCount) {
                throw Error("face " + std::to_string(f) + " names point " + std::to_string(index) + " of " +
                            std::to_string(pointCount));
            }
        }
    }
    // With too few indices already refused above, a difference here can only mean leftovers that
    // belong to no face.
    if (at != faceVertices.size()) throw Error("more point indices than the faces hold");
    Mesh mesh;
    MeshData& data = *mesh.m_holder->data;
    data.points = std::move(points);
    data.polygonCounts = std::move(faceCounts);
    data.polygonConnects = std::move(faceVertices);
    return mesh;
}

int Mesh::vertexCount() const { return m_holder->data->vertexCount(); }
lidhost::MeshData* Mesh::data() const { return m_holder->data.get(); }

// Builds a new vector of triples on each call; pointArray() gives the flat storage without
// copying.
std::vector<std::array<float, 3>> Mesh::points() const {
    const MeshData& data = *m_holder->data;
    std::vector<std::array<float, 3>> result(static_cast<std::size_t>(data.vertexCount()));
    for (std::size_t v = 0; v < result.size(); ++v) {
        result[v] = {data.points[v * 3], data.points[v * 3 + 1], data.points[v * 3 + 2]};
    }
    return result;
}

// These three return references into the MeshData itself, so they must not be used after the data
// is gone.
const std::vector<float>& Mesh::pointArray() const { return m_holder->data->points; }
const std::vector<int>& Mesh::faceCounts() const { return m_holder->data->polygonCounts; }
const std::vector<int>& Mesh::faceVertices() const { return m_holder->data->polygonConnects; }

// Undoes the flattening with a running offset: counts 3 and 4 give the ranges [0,3) and [3,7). The
// counts must add up to no more than the number of indices, as fromArrays makes sure.
std::vector<std::vector<int>> Mesh::faces() const {
    const MeshData& data = *m_holder->data;
    std::vector<std::vector<int>> result;
    std::size_t at = 0;
    for (int count : data.polygonCounts) {
        result.emplace_back(data.polygonConnects.begin() + static_cast<long>(at),
                            data.polygonConnects.begin() + static_cast<long>(at + static_cast<std::size_t>(count)));
        at += static_cast<std::size_t>(count);
    }
    return result;
}

// ---- Node

MPxNode* Node::userNode() const { return m_node ? m_node->user : nullptr; }
// An empty handle has no name or type and gives an empty string instead of failing.
std::string Node::name() const { return m_node ? m_node->name : std::string(); }
std::string Node::typeName() const { return m_node ? m_node->type->name : std::string(); }

// Runs the type's creator, ties the result to a new host node, and only then counts and registers
// it. An unknown type, an empty name or a creator that returns null throws Error before the node
// is counted or entered in the registry.
Node createNode(const std::string& typeName, const std::string& nodeName) {
    Registry& registry = Registry::instance();
    NodeType* type = registry.typeByName(typeName);
    if (!type) throw Error("unknown node type '" + typeName + "'");
    if (nodeName.empty()) throw Error("a node needs a name");
    Ref<lidhost::Node> node(new lidhost::Node());
    node->type = Ref<NodeType>(type);
    node->name = nodeName;
    // Creators return the new object as void*; the platform's base sits at its start.
    node->user = static_cast<MPxNode*>(type->creator());
    if (!node->user) throw Error("the creator of '" + typeName + "' returned no node");
    // Must come before postConstructor, so that the hook runs on an object already tied to its
    // host node.
    ObjectAccess::bind(*node->user, node.get());
    node->user->postConstructor();
    // unloadModule refuses to unload while this count is above zero; deleteNode takes it down
    // again.
    ++type->liveNodes;
    registry.nodes.push_back(node.get());
    Node handle;
    handle.m_node = node.get();
    node->retain(); // the handle keeps it until deleteNode
    return handle;
}

// Takes the node out of everything that refers to it before destroying it, then gives back the
// reference createNode retained. The handle is cleared first, so a second call with the same
// handle does nothing.
void deleteNode(Node& handle) {
    lidhost::Node* node = handle.m_node;
    if (!node) return;
    handle.m_node = nullptr;
    // Queued commands may act on the node; the stand-in does not record deletions to undo.
    flushUndoQueue();
    Registry& registry = Registry::instance();
    registry.nodes.erase(std::remove(registry.nodes.begin(), registry.nodes.end(), node), registry.nodes.end());
    auto& selection = registry.selection;
    // The selection holds counted references, so an entry left here would keep the host node alive
    // after the release below, with no user node behind it.
    selection.erase(std::remove_if(selection.begin(), selection.end(),
                                   [node](const Ref<lidhost::Node>& held) { return held.get() == node; }),
                    selection.end());
    detail::forgetDeviceState(node); // its GPU overrides go before it does
    // This destructor is the module's code and needs its library still loaded. The live count
    // drops only afterwards, so unloadModule cannot have let the library go before this point.
    delete node->user; // through the virtual destructor
    node->user = nullptr;
    // The type is reached through the node, so this has to precede the release, which may free the
    // node.
    --node->type->liveNodes;
    // Another reference may outlive the release; the stored values, meshes included, are dropped
    // now whatever happens to the node object.
    node->values.clear();
    node->release();
}

// ---- Paths

namespace {

// What a path's text comes to: its steps, plus the last attribute and whether it carried an index.
// Both are needed, since `w` and `w[3]` end in the same attribute but mean the whole array and one
// element. `last` is a borrowed pointer; path.node holds the node, and through it the type that
// owns the attribute.
struct Parsed {
    PlugPath path;
    Attribute* last = nullptr;
    bool lastIndexed = false;
};

// Only the path goes through printable here; `what` is inserted as it is, so text taken from the
// path needs printable at the call.
[[noreturn]] void fail(const std::string& path, const std::string& what) {
    throw Error("plug '" + printable(path) + "': " + what);
}

// Accepts the long or the short name. The pointer is borrowed from the parent, and null means no
// such child.
Attribute* childNamed(const Attribute& parent, const std::string& name) {
    for (const Ref<Attribute>& c : parent.children) {
        if (c->name == name || c->shortName == name) return c.get();
    }
    return nullptr;
}

// The type's own attributes are searched before the inherited ones, so an added attribute wins
// over an inherited one of the same name. Children are skipped: a path has to reach them through
// their parent.
Attribute* topNamed(const NodeType& type, const std::string& name) {
    for (const auto* list : {&type.added, &type.inherited}) {
        for (const Ref<Attribute>& a : *list) {
            if (!a->parent && (a->name == name || a->shortName == name)) return a.get();
        }
    }
    return nullptr;
}

// Reads name, optional [index], then a dot or the end, looking up each name among the children of
// the step before. `it[1].tw[3]` gives the steps (it, 1) and (tw, 3) with lastIndexed true. Names
// are checked against the node's type only; whether an element exists is not looked at, which is
// left to resolve. The first mistake throws Error.
Parsed parseSteps(const lidhost::Node& node, const std::string& text) {
    Parsed parsed;
    parsed.path.node = Ref<lidhost::Node>(const_cast<lidhost::Node*>(&node));
    parsed.path.steps.reserve(4); // it[1].tw[3]: a path is a step or a few
    std::size_t at = 0;
    Attribute* previous = nullptr;
    bool previousIndexed = false;
    while (true) {
        std::size_t end = at;
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
        const std::string name = text.substr(at, end - at);
        // Catches an empty path, a leading dot, two dots in a row and a trailing dot alike.
        // Positions are counted from one, so `.x` is reported at character 1.
        if (name.empty()) fail(text, "expected an attribute name at character " + std::to_string(at + 1));
        Attribute* attribute = nullptr;
        if (!previous) {
            attribute = topNamed(*node.type, name);
            if (!attribute) {
                // The name may belong to a child written without its parent. In that case the
                // message spells out the path to use: for a child `tw` of the array `it` it
                // suggests `it[i].tw`.
                Attribute* anywhere = node.type->find(name);
                if (anywhere && anywhere->parent) {
                    fail(text, "'" + name + "' is a child of '" + anywhere->parent->name + "'; write " +
                                   anywhere->parent->name + (anywhere->parent->array ? "[i]" : "") + "." + name);
                }
                fail(text, "unknown attribute '" + printable(name) + "'");
            }
        } else {
            // An array may go without an index only as the last step, where it stands for the
            // whole array; going on to a child needs one element.
            if (previous->array && !previousIndexed) {
                fail(text,
                     "'" + previous->name + "' is an array: give an element index, as in " + previous->name + "[0]");
            }
            attribute = childNamed(*previous, name);
            if (!attribute) fail(text, "'" + previous->name + "' has no child '" + printable(name) + "'");
        }
        long index = -1;
        at = end;
        if (at < text.size() && text[at] == '[') {
            // A missing closing bracket leaves `digits` empty, so it ends in the same whole-number
            // message as `[]` or `[x]`.
            std::size_t close = text.find(']', at);
            const std::string digits = close == std::string::npos ? "" : text.substr(at + 1, close - at - 1);
            const bool whole = !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
            // Nine digits at most: every index the host's arrays take, with room to add one.
            if (whole && digits.size() > 9 && digits.find_first_not_of('0') < digits.size() - 9) {
                fail(text, "index " + printable(digits) + " is too large for an element of '" + attribute->name +
                               "' (999999999 at most)");
            }
            // Ten digits or more arrive here only when zeros in front make them long: in
            // 0000000001 the first other digit is at position 9, not below 10 - 9 = 1, so the
            // check above lets it by. Refusing them keeps this parser and trailingIndex agreed on
            // what counts as an index.
            if (!whole || digits.size() > 9) {
                fail(text, "an index must be a whole number in brackets, as in " + attribute->name + "[0]");
            }
            if (!attribute->array) fail(text, "'" + attribute->name + "' is not an array");
            // Cannot overflow: at most nine digits are left, and 999999999 fits even a 32-bit
            // long.
            index = std::stol(digits);
            at = close + 1;
        }
        // An index of -1 marks a step written without one. Real indices start at 0, so `index >=
        // 0` tells the two apart here and in longText.
        parsed.path.steps.push_back(PlugStep{attribute, index});
        previous = attribute;
        previousIndexed = index >= 0;
        if (at == text.size()) break;
        if (text[at] != '.')
            fail(text, "unexpected '" + printable(text.substr(at, 1)) + "' at character " + std::to_string(at + 1));
        ++at;
    }
    parsed.last = previous;
    parsed.lastIndexed = previousIndexed;
    return parsed;
}

// The array whose element a path named last, parsed once for the run of per-element keys
// that usually follows (weightList[0].weights[0], [1], ...): a path that is its text and then
// an index takes its steps from here. Per thread, since each caller parses its own run; the
// type is held, so that the attributes named here outlive a module unloaded meanwhile.
struct LastArray {
    // Holding the type also makes cachedArray's pointer comparison sound: while it is held, its
    // address cannot be reused for a different type.
    Ref<NodeType> type;
    std::string text; // the path up to the element's index, as given (wl[0].w)
    PlugPath path;    // the array's; a node is set on it only for the time of one use
    PlugPath element; // an element's path, node and index set for each notice of a write
    // The array's path in long names, without the last index; numberElement hands out a pointer to
    // it.
    std::string longPath;
    bool numbers = false; // a writable array of numbers, not a triple's component
};

// One record for each thread, so no lock is needed. The address stays the same while the thread
// runs, but the contents are replaced when parse next remembers another array, so a pointer from
// here is good only until then.
LastArray& lastArray() {
    thread_local LastArray last;
    return last;
}

// Where "[digits]" ends the path, with the digits parse takes for an index (one to nine);
// npos for a path that ends otherwise.
std::size_t trailingIndex(const std::string& text, unsigned int& index) {
    if (text.empty() || text.back() != ']') return std::string::npos;
    const std::size_t open = text.rfind('[');
    if (open == std::string::npos || open == 0) return std::string::npos;
    // Counts what lies between the brackets: for `w[12]` the size is 5 and `open` is 1, which
    // leaves 2. The limit of nine below also keeps `number` within an unsigned int.
    const std::size_t digits = text.size() - open - 2;
    if (digits == 0 || digits > 9) return std::string::npos;
    unsigned int number = 0;
    for (std::size_t at = open + 1; at + 1 < text.size(); ++at) {
        const char c = text[at];
        if (c < '0' || c > '9') return std::string::npos;
        number = number * 10 + static_cast<unsigned int>(c - '0');
    }
    // Set only on success; on the earlier returns the caller's index is left as it was.
    index = number;
    return open;
}

// The remembered array when `text` names one of its elements on a node of its type.
LastArray* cachedArray(const lidhost::Node& node, const std::string& text, unsigned int& index) {
    const std::size_t open = trailingIndex(text, index);
    if (open == std::string::npos) return nullptr;
    LastArray& last = lastArray();
    // The text is compared as written, so after `wl[0].w[4]` the path `wl[0].w[5]` matches, while
    // the same array spelt in long names does not and is parsed anew. Only the type is compared,
    // not the node, so one remembered array serves any node of that type.
    if (last.type.get() != node.type.get() || last.text.size() != open || text.compare(0, open, last.text) != 0)
        return nullptr;
    return &last;
}

std::string longText(const PlugPath& path);
PlugKind kindOf(const Attribute& a, bool indexed);

// Parsed as written; a path of an array's element is remembered for the run that may follow.
Parsed parse(const lidhost::Node& node, const std::string& text) {
    unsigned int index = 0;
    // On a match the remembered steps are copied and only the last index is replaced, giving what
    // parseSteps would give without looking up a name.
    if (const LastArray* last = cachedArray(node, text, index)) {
        Parsed parsed;
        parsed.path.node = Ref<lidhost::Node>(const_cast<lidhost::Node*>(&node));
        parsed.path.steps = last->path.steps;
        parsed.path.steps.back().index = static_cast<long>(index);
        parsed.last = parsed.path.steps.back().attribute;
        parsed.lastIndexed = true;
        return parsed;
    }
    Parsed parsed = parseSteps(node, text);
    const std::size_t open = trailingIndex(text, index);
    // Only one array is remembered, so a caller that alternates between two arrays parses each
    // path in full. The fields below describe the same array and have to be replaced together.
    if (parsed.lastIndexed && open != std::string::npos) {
        LastArray& last = lastArray();
        last.type = node.type;
        last.text = text.substr(0, open);
        last.path.steps = parsed.path.steps;
        // Without its index the last step names the array itself, which writeElement resolves once
        // before picking the element.
        last.path.steps.back().index = -1;
        last.element.steps = parsed.path.steps;
        last.longPath = longText(last.path);
        const Attribute& a = *parsed.last;
        bool writable = true;
        // The same rule as requireWritable, worked out once: an unwritable parent makes the whole
        // branch unwritable. The fast way in setNumber relies on this flag and does not check
        // again.
        for (const Attribute* up = &a; up; up = up->parent) writable = writable && up->writable;
        // A triple's component is left out because its number sits in the parent's vec, not in
        // elements of its own, which writeElement would look for.
        last.numbers = writable && kindOf(a, true) == PlugKind::Number && !(a.parent && a.parent->isNumericCompound());
    }
    return parsed;
}

// The remembered array when `text` names an element of a writable array of numbers; the path
// is parsed first when it is not the remembered one's. None for any other path, a bad one too.
LastArray* numberArray(const lidhost::Node& node, const std::string& text, unsigned int& index) {
    LastArray* last = cachedArray(node, text, index);
    if (!last) {
        try {
            parse(node, text);
        } catch (const Error&) {
            return nullptr; // the plain way says what is wrong
        }
        // If the path ended in an index, parse has just remembered its array, so this second look
        // finds it and also fills in `index`. Any other valid path still gives null.
        last = cachedArray(node, text, index);
    }
    return last && last->numbers ? last : nullptr;
}

// For plugs that hold one value: a whole array is refused here, so the callers can resolve the
// path and use the value directly. A null node throws as well.
Parsed parseValuePlug(const Node& node, const std::string& text) {
    if (!node) throw Error("no node");
    Parsed parsed = parse(*node.get(), text);
    if (parsed.last->array && !parsed.lastIndexed) {
        fail(text,
             "'" + parsed.last->name + "' is an array: give an element index, as in " + parsed.last->name + "[0]");
    }
    return parsed;
}

// setAttr writes only writable plugs: the node computes unwritable attributes (outputGeometry) itself.
void requireWritable(const Parsed& parsed, const std::string& text) {
    // Walks up through the parents because a child of an unwritable compound is not writable
    // either, whatever its own flag says.
    for (const Attribute* a = parsed.last; a; a = a->parent) {
        if (!a->writable) fail(text, "'" + a->name + "' is not writable; the node computes it");
    }
}

Parsed parseWritablePlug(Node& node, const std::string& text) {
    Parsed parsed = parseValuePlug(node, text);
    requireWritable(parsed, text);
    return parsed;
}

// As a message shows a number: the shortest form that reads back.
std::string numberText(double value) {
    // to_chars writes no terminating zero, so the string is built from the returned end. The
    // shortest form of a double takes at most 24 characters, which fits.
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

void requireElement(const Parsed& parsed, const std::string& text) {
    if (parsed.lastIndexed) return;
    const std::string& name = parsed.last->name;
    if (parsed.last->array) fail(text, "name an element of '" + name + "', as in " + name + "[0]");
    fail(text, "'" + name + "' is not an array; only array elements are created or removed");
}

// An array without an index is an Array whatever its elements hold, so the same attribute can give
// Array for `w` and Number for `w[3]`. Enums count as numbers, and typed attributes are treated as
// meshes.
PlugKind kindOf(const Attribute& a, bool indexed) {
    if (a.array && !indexed) return PlugKind::Array;
    switch (a.kind) {
    case AttributeKind::Typed:
        return PlugKind::Mesh;
    case AttributeKind::Matrix:
        return PlugKind::Matrix;
    case AttributeKind::Compound:
        return PlugKind::Compound;
    case AttributeKind::Enum:
        return PlugKind::Number;
    case AttributeKind::Numeric:
        return a.isNumericCompound() ? PlugKind::Triple : PlugKind::Number;
    }
    return PlugKind::Number;
}

// The component of a triple named through its parent: (parent path, component).
bool splitComponent(Parsed& parsed, PlugPath& parent, int& component) {
    Attribute* a = parsed.last;
    // On false the two outputs are left untouched. Otherwise only the last step is dropped and the
    // parent keeps its own index: for `t[2].y` the parent is `t[2]`, and the component is the
    // child's place in the triple.
    if (!a->parent || !a->parent->isNumericCompound()) return false;
    parent = parsed.path;
    parent.steps.pop_back();
    component = a->parent->childIndex(a);
    return true;
}

double& componentOf(Value& v, int component) { return component == 0 ? v.vec.x : component == 1 ? v.vec.y : v.vec.z; }

// A minimum of 0 and a maximum of 1 read "minimum 0, maximum 1"; a limit that is not set is left
// out, with its comma.
std::string limitsText(const Attribute& a) {
    std::string range;
    if (a.hasMin) range += "minimum " + numberText(a.minValue);
    if (a.hasMax) range += std::string(range.empty() ? "" : ", ") + "maximum " + numberText(a.maxValue);
    return range;
}

// setAttr says why the writer refused a value.
void refuseUnwritten(WriteResult written, const std::string& text, const Attribute& a, double value) {
    // Returns only for Written. The other cases need no break after fail, which does not return;
    // the two that break end in the general text below.
    switch (written) {
    case WriteResult::Written:
        return;
    case WriteResult::BeyondLimits:
        fail(text, "value " + numberText(value) + " is beyond the attribute's hard limits (" + limitsText(a) + ")");
    case WriteResult::UnknownEnumField:
        fail(text, "no enum field has the value " + numberText(value));
    case WriteResult::NotWhole:
        fail(text, "the attribute holds whole numbers");
    case WriteResult::DoesNotFit:
        fail(text, "value " + numberText(value) + " is beyond what the attribute's integer kind holds");
    case WriteResult::WrongKind:
    case WriteResult::NoValue:
        break;
    }
    fail(text, writeResultText(written));
}

// `what` finishes the sentence "does not hold ...", so it is passed with its article, as in "a
// number".
void requireKind(const Parsed& parsed, const std::string& text, PlugKind wanted, const char* what) {
    if (kindOf(*parsed.last, parsed.lastIndexed) != wanted)
        fail(text, std::string("'") + parsed.last->name + "' does not hold " + what);
}

PlugInfo infoOf(const Attribute& a, bool indexed) {
    PlugInfo info;
    info.kind = kindOf(a, indexed);
    info.attribute = a.name;
    info.isElement = indexed;
    // numericType is filled in only for single numbers: enums report "short", and numeric kinds
    // other than float and double report "integer". Triples, matrices, meshes and plain compounds
    // leave it as it was.
    if (a.kind == AttributeKind::Enum) {
        info.numericType = "short";
    } else if (a.kind == AttributeKind::Numeric && !a.isNumericCompound()) {
        info.numericType = a.numericType == MFnNumericData::kFloat    ? "float"
                           : a.numericType == MFnNumericData::kDouble ? "double"
                                                                      : "integer";
    }
    if (a.hasMin) info.min = a.minValue;
    if (a.hasMax) info.max = a.maxValue;
    info.enumFields = a.enumFields;
    return info;
}

// The element at `index` of an array's stored value, created at its default when missing. A
// scene gives elements in ascending order, so the end is tried first.
Value& elementAt(Value& array, const Attribute& attribute, unsigned int index) {
    auto& elements = array.elements;
    // With indices 0, 1 and 5 stored, 7 goes straight to the end; 3 takes the search below, which
    // stops at 5 and inserts before it; 5 is found and returned unchanged.
    if (elements.empty() || elements.rbegin()->first < index)
        return elements.emplace_hint(elements.end(), index, makeValue(attribute, true))->second;
    auto at = elements.lower_bound(index);
    if (at == elements.end() || at->first != index) at = elements.emplace_hint(at, index, makeValue(attribute, true));
    return at->second;
}

// The plug's long path: long names and plain indices.
std::string longText(const PlugPath& path) {
    std::string text;
    // A step without an index adds no brackets, so the path of a whole array ends in its bare
    // name.
    for (const PlugStep& step : path.steps) {
        text += (text.empty() ? "" : ".") + step.attribute->name;
        if (step.index >= 0) text += "[" + std::to_string(step.index) + "]";
    }
    return text;
}

// An element of the remembered array written as setNumber writes it, through the array's
// steps read once, and noticed as written; false when the value is refused, which the plain
// way then says.
bool writeElement(LastArray& last, lidhost::Node& node, unsigned int index, double value) {
    const Attribute& a = *last.path.steps.back().attribute;
    const WriteResult written = writeNumber(a, value, WriteRoute::SetAttr, [&]() -> Value* {
        // The remembered path is shared by later calls, so the node is put in just for this
        // resolve and taken out again; left there, the record would keep a deleted node alive.
        last.path.node = Ref<lidhost::Node>(&node);
        Value* array = resolve(last.path, true);
        last.path.node = Ref<lidhost::Node>();
        return array ? &elementAt(*array, a, index) : nullptr;
    });
    if (written != WriteResult::Written) return false;
    // The notice names the single element, not the array, so it uses the separate `element` path,
    // whose last step can carry an index while `path` stays without one.
    last.element.node = Ref<lidhost::Node>(&node);
    last.element.steps.back().index = static_cast<long>(index);
    plugDirtied(last.element);
    last.element.node = Ref<lidhost::Node>();
    return true;
}

} // namespace

// A match with the remembered array always means an indexed element, hence the fixed `true`.
// Nothing is resolved: the answer comes from the attribute and does not depend on the element
// existing.
PlugInfo plugInfo(const Node& node, const std::string& path) {
    if (!node) throw Error("no node");
    unsigned int index = 0;
    if (const LastArray* last = cachedArray(*node.get(), path, index))
        return infoOf(*last->path.steps.back().attribute, true);
    const Parsed parsed = parse(*node.get(), path);
    return infoOf(*parsed.last, parsed.lastIndexed);
}

// Tries the remembered array first, which saves parsing in a run of element writes. Anything else,
// a refused value included, goes through the full parse and a second attempt, whose errors carry
// the message. A null node skips the first way and is reported by parseWritablePlug.
void setNumber(Node& node, const std::string& text, double value) {
    unsigned int index = 0;
    if (node) {
        LastArray* last = cachedArray(*node.get(), text, index);
        if (last && last->numbers && writeElement(*last, *node.get(), index, value)) return;
    }
    Parsed parsed = parseWritablePlug(node, text);
    requireKind(parsed, text, PlugKind::Number, "a number");
    const Attribute& a = *parsed.last;
    // A triple's component has no stored value of its own, so the writer is given the parent's
    // value for it.
    const WriteResult written = writeNumber(a, value, WriteRoute::SetAttr, [&]() {
        PlugPath owner;
        int component = 0;
        return splitComponent(parsed, owner, component) ? resolve(owner, true) : resolve(parsed.path, true);
    });
    refuseUnwritten(written, text, a, value);
    // Reached only for a written value, since refuseUnwritten throws otherwise; a refused one
    // marks nothing dirty.
    plugDirtied(parsed.path);
}

void setTriple(Node& node, const std::string& text, const MVector& value) {
    Parsed parsed = parseWritablePlug(node, text);
    requireKind(parsed, text, PlugKind::Triple, "three numbers");
    const Attribute& a = *parsed.last;
    const WriteResult written =
        writeTriple(a, value, WriteRoute::SetAttr, [&]() { return resolve(parsed.path, true); });
    if (written == WriteResult::Written) return plugDirtied(parsed.path);
    // Name the component the writer refused.
    for (unsigned int c = 0; c < 3; ++c) {
        // Each component is checked again by itself, and the first one refused throws with its own
        // name and value in the message.
        const Attribute& child = *a.children[c];
        refuseUnwritten(checkNumber(child, value[c], WriteRoute::SetAttr), text + "." + child.name, child, value[c]);
    }
    // Reached only when the three components pass one by one, so the refusal concerns the triple
    // as a whole.
    refuseUnwritten(written, text, a, 0.0);
}

void setMatrix(Node& node, const std::string& text, const MMatrix& value) {
    Parsed parsed = parseWritablePlug(node, text);
    requireKind(parsed, text, PlugKind::Matrix, "a matrix");
    resolve(parsed.path, true)->matrix = value;
    plugDirtied(parsed.path);
}

void setMesh(Node& node, const std::string& text, const Mesh& mesh) {
    Parsed parsed = parseWritablePlug(node, text);
    requireKind(parsed, text, PlugKind::Mesh, "a mesh");
    // The plug refers to the caller's MeshData rather than to a copy, so a later change to that
    // data shows in the plug without a dirty notice.
    resolve(parsed.path, true)->mesh = Ref<MeshData>(mesh.data());
    plugDirtied(parsed.path);
}

// An element that already exists is put back to its default, not kept as it is. A path that does
// not end in an element, or is unwritable, throws.
void createElement(Node& node, const std::string& text) {
    if (!node) throw Error("no node");
    Parsed parsed = parse(*node.get(), text);
    requireElement(parsed, text);
    requireWritable(parsed, text);
    Value* value = resolve(parsed.path, true);
    arraysReshaped();
    *value = makeValue(*parsed.last, true);
    plugDirtied(parsed.path);
}

// Works in two passes, checking first and writing second, so that one refused value leaves the
// whole array as it was. An entry without a value creates its element at the default, or resets
// one that exists.
void setElements(Node& node, const std::string& text, const ElementValues& elements) {
    if (!node) throw Error("no node");
    Parsed parsed = parse(*node.get(), text);
    const Attribute& a = *parsed.last;
    if (!a.array || parsed.lastIndexed) fail(text, "'" + a.name + "' is not an array plug");
    requireWritable(parsed, text);
    if (kindOf(a, true) != PlugKind::Number) fail(text, "'" + a.name + "' does not hold numbers");
    for (const auto& [index, value] : elements) {
        if (value) {
            // The index is added to the text so that the message names the element at fault rather
            // than the array.
            const std::string element = text + "[" + std::to_string(index) + "]";
            refuseUnwritten(checkNumber(a, *value, WriteRoute::SetAttr), element, a, *value);
        }
    }
    Value* array = resolve(parsed.path, true);
    for (const auto& [index, value] : elements) {
        Value& element = elementAt(*array, a, index);
        if (value) {
            // The result is not looked at because the first pass has put the same value through
            // checkNumber for the same attribute and route.
            writeNumber(a, *value, WriteRoute::SetAttr, [&]() { return &element; });
        } else {
            element = makeValue(a, true);
        }
    }
    // One notice for the array: what a node keeps of it is of the whole array.
    if (!elements.empty()) plugDirtied(parsed.path);
}

// Returns whether an element was there to remove. A missing array or index gives false and no
// dirty notice.
bool removeElement(Node& node, const std::string& text) {
    if (!node) throw Error("no node");
    Parsed parsed = parse(*node.get(), text);
    requireElement(parsed, text);
    PlugPath array = parsed.path;
    const unsigned int index = static_cast<unsigned int>(array.steps.back().index);
    // Turns the copied path into the array's own, after its index is read; parsed.path keeps the
    // index for the notice below.
    array.steps.back().index = -1;
    // Resolved with false, as there is no point in creating an array just to remove from it.
    Value* value = resolve(array, false);
    arraysReshaped();
    if (value) value->table.forget();
    const bool removed = value && value->elements.erase(index) > 0;
    if (removed) plugDirtied(parsed.path);
    return removed;
}

bool exists(const Node& node, const std::string& text) {
    if (!node) throw Error("no node");
    Parsed parsed = parse(*node.get(), text);
    PlugPath parent;
    int component = 0;
    // A component is stored inside its triple, so it exists exactly when the parent's value does.
    // A path that does not parse throws instead of giving false.
    if (splitComponent(parsed, parent, component)) return resolve(parent, false) != nullptr;
    return resolve(parsed.path, false) != nullptr;
}

// Reading creates nothing: a plug with no stored value answers with its attribute's default, and
// for a component that is the child's own default.
double getNumber(const Node& node, const std::string& text) {
    Parsed parsed = parseValuePlug(node, text);
    requireKind(parsed, text, PlugKind::Number, "a number");
    PlugPath parent;
    int component = 0;
    if (splitComponent(parsed, parent, component)) {
        Value* v = resolve(parent, false);
        return v ? componentOf(*v, component) : parsed.last->defaultValue;
    }
    Value* v = resolve(parsed.path, false);
    // The default goes through loadNumber as well, so it is read the same way as a stored value.
    return v ? loadNumber(*v, *parsed.last) : loadNumber(makeValue(*parsed.last, true), *parsed.last);
}

MVector getTriple(const Node& node, const std::string& text) {
    Parsed parsed = parseValuePlug(node, text);
    requireKind(parsed, text, PlugKind::Triple, "three numbers");
    Value* v = resolve(parsed.path, false);
    return v ? v->vec : makeValue(*parsed.last, true).vec;
}

MMatrix getMatrix(const Node& node, const std::string& text) {
    Parsed parsed = parseValuePlug(node, text);
    requireKind(parsed, text, PlugKind::Matrix, "a matrix");
    Value* v = resolve(parsed.path, false);
    return v ? v->matrix : parsed.last->defaultMatrix;
}

// False covers both a plug with no stored value and a stored value without a mesh; a bad path or
// another kind of plug throws.
bool hasMesh(const Node& node, const std::string& text) {
    Parsed parsed = parseValuePlug(node, text);
    requireKind(parsed, text, PlugKind::Mesh, "a mesh");
    Value* v = resolve(parsed.path, false);
    return v && v->mesh;
}

std::string longPath(const Node& node, const std::string& text) {
    if (!node) throw Error("no node");
    unsigned int index = 0;
    // Only the index has to be added: with `wl[0].w` remembered, `wl[0].w[5]` gives
    // `weightList[0].weights[5]`.
    if (const LastArray* last = cachedArray(*node.get(), text, index))
        return last->longPath + "[" + std::to_string(index) + "]";
    return longText(parse(*node.get(), text).path);
}

// An empty optional means no mesh at all, which keeps it apart from a mesh with 0 vertices.
std::optional<int> meshVertexCount(const Node& node, const std::string& text) {
    Parsed parsed = parseValuePlug(node, text);
    requireKind(parsed, text, PlugKind::Mesh, "a mesh");
    Value* v = resolve(parsed.path, false);
    if (!v || !v->mesh) return std::nullopt;
    return v->mesh->vertexCount();
}

// Lists the indices actually stored, in ascending order and possibly with gaps, so the size of the
// result is not the highest index plus one. An array with nothing stored gives an empty list.
std::vector<unsigned int> elementIndices(const Node& node, const std::string& text) {
    if (!node) throw Error("no node");
    Parsed parsed = parse(*node.get(), text);
    if (!parsed.last->array || parsed.lastIndexed) fail(text, "'" + parsed.last->name + "' is not an array plug");
    std::vector<unsigned int> indices;
    if (Value* v = resolve(parsed.path, false)) {
        for (const auto& element : v->elements) indices.push_back(element.first);
    }
    return indices;
}

// Reads the array with a single parse and resolve, and takes only arrays of numbers, where
// elementIndices takes any array. Elements that are not stored are left out rather than reported
// at their default.
std::vector<std::pair<unsigned int, double>> getElements(const Node& node, const std::string& text) {
    if (!node) throw Error("no node");
    Parsed parsed = parse(*node.get(), text);
    const Attribute& a = *parsed.last;
    if (!a.array || parsed.lastIndexed) fail(text, "'" + a.name + "' is not an array plug");
    if (kindOf(a, true) != PlugKind::Number) fail(text, "'" + a.name + "' does not hold numbers");
    std::vector<std::pair<unsigned int, double>> elements;
    if (Value* array = resolve(parsed.path, false)) {
        elements.reserve(array->elements.size());
        for (const auto& [index, element] : array->elements) elements.emplace_back(index, loadNumber(element, a));
    }
    return elements;
}

// ---- Runs of elements

void checkNumber(Node& node, const std::string& text, double value) {
    if (!node) throw Error("no node");
    unsigned int index = 0;
    const LastArray* last = numberArray(*node.get(), text, index);
    if (!last) return setNumber(node, text, value);
    // What the stored value holds decides nothing: setNumber would refuse the value anywhere.
    if (lidhost::checkNumber(*last->path.steps.back().attribute, value, WriteRoute::SetAttr) != WriteResult::Written)
        setNumber(node, text, value);
}

// Gives nothing, rather than an error, for a null node, a bad path or a plug that is not an
// element of a writable number array. The pointer leads into this thread's remembered array, so
// use or copy the text before another element path is parsed on the thread.
std::optional<NumberElement> numberElement(const Node& node, const std::string& text) {
    if (!node) return std::nullopt;
    unsigned int index = 0;
    const LastArray* last = numberArray(*node.get(), text, index);
    if (!last) return std::nullopt;
    return NumberElement{&last->longPath, index};
}

} // namespace lidhost::driver
