/*
 * Holds the working parts of a node model: attributes describe data, and nodes hold values built
 * from those descriptions. resolve() follows a plug path to one value and, if asked, creates what
 * is absent on the way through topValue() and makeValue(). storeNumber() and loadNumber() have to
 * agree on which field of a value an attribute uses. Apart from the nodes there is shared state:
 * an atomic count of array changes, a pass depth for each thread and one registry of types and
 * commands.
 */
#include "Model.h"
#include "ValueWriter.h"

#include <cmath>
#include <iostream>

namespace lidhost {

// The switch has no default, which lets a compiler warn about a kind left out. The last return
// serves a number outside the enumeration.
const char* kindName(AttributeKind kind) {
    switch (kind) {
    case AttributeKind::Typed:
        return "typed";
    case AttributeKind::Matrix:
        return "matrix";
    case AttributeKind::Numeric:
        return "numeric";
    case AttributeKind::Enum:
        return "enum";
    case AttributeKind::Compound:
        return "compound";
    }
    return "unknown";
}

MFn::Type Attribute::apiType() const {
    switch (kind) {
    case AttributeKind::Typed:
        return MFn::kTypedAttribute;
    case AttributeKind::Matrix:
        return MFn::kMatrixAttribute;
    case AttributeKind::Numeric:
        return MFn::kNumericAttribute;
    case AttributeKind::Enum:
        return MFn::kEnumAttribute;
    case AttributeKind::Compound:
        return MFn::kCompoundAttribute;
    }
    return MFn::kAttribute;
}

// Compares by pointer, not by name. The result also indexes Value::children, because makeValue()
// adds one child value for each child attribute in the same order; -1 means not a child.
int Attribute::childIndex(const Attribute* child) const {
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i].get() == child) return static_cast<int>(i);
    }
    return -1;
}

// Builds the starting value for an attribute. For an array attribute, asElement picks between the
// empty array itself (false) and a single element of it (true).
Value makeValue(const Attribute& attribute, bool asElement) {
    Value value;
    if (attribute.array && !asElement) {
        value.isArray = true;
        return value;
    }
    switch (attribute.kind) {
    case AttributeKind::Numeric:
        // A numeric compound keeps its components together in vec and gets no child values. Absent
        // components become 0: two children with defaults 0.5 and 0.25 give (0.5, 0.25, 0).
        if (attribute.isNumericCompound()) {
            value.vec = MVector(attribute.children[0]->defaultValue,
                                attribute.children.size() > 1 ? attribute.children[1]->defaultValue : 0.0,
                                attribute.children.size() > 2 ? attribute.children[2]->defaultValue : 0.0);
        } else {
            storeNumber(value, attribute, attribute.defaultValue);
        }
        break;
    case AttributeKind::Enum:
        storeNumber(value, attribute, attribute.defaultValue);
        break;
    case AttributeKind::Matrix:
        value.matrix = attribute.defaultMatrix;
        break;
    case AttributeKind::Typed:
        break; // no default data: no mesh
    case AttributeKind::Compound:
        value.children.reserve(attribute.children.size());
        for (const Ref<Attribute>& child : attribute.children) {
            // Passing false makes a child that is itself an array start as an empty array.
            value.children.push_back(makeValue(*child, false));
        }
        break;
    }
    return value;
}

// Writes the one field that fits the attribute and leaves the others alone. Integer casts cut
// toward zero, so 2.9 is stored as 2, and the number must fit the target type because C++ leaves
// other casts undefined. An enum is settled first, without looking at numericType.
void storeNumber(Value& value, const Attribute& attribute, double number) {
    if (attribute.kind == AttributeKind::Enum) {
        value.s = static_cast<short>(number);
        return;
    }
    switch (attribute.numericType) {
    case MFnNumericData::kBoolean:
        value.b = number != 0.0;
        break;
    case MFnNumericData::kByte: // unsigned, kept in the same char
        value.c = static_cast<char>(static_cast<unsigned char>(number));
        break;
    case MFnNumericData::kChar:
        value.c = static_cast<char>(static_cast<signed char>(number));
        break;
    case MFnNumericData::kShort:
        value.s = static_cast<short>(number);
        break;
    case MFnNumericData::kInt:
        value.i = static_cast<int>(number);
        break;
    case MFnNumericData::kFloat:
        value.f = static_cast<float>(number);
        break;
    default:
        value.d = number;
        break;
    }
}

// Mirrors storeNumber() case by case; a type added to one needs the same field in the other.
double loadNumber(const Value& value, const Attribute& attribute) {
    if (attribute.kind == AttributeKind::Enum) return value.s;
    switch (attribute.numericType) {
    case MFnNumericData::kBoolean:
        return value.b ? 1.0 : 0.0;
    case MFnNumericData::kByte:
        // The cast restores the unsigned reading: a stored 200 comes back as 200, where a signed
        // char would give -56.
        return static_cast<unsigned char>(value.c);
    case MFnNumericData::kChar:
        return static_cast<signed char>(value.c);
    case MFnNumericData::kShort:
        return value.s;
    case MFnNumericData::kInt:
        return value.i;
    case MFnNumericData::kFloat:
        return value.f;
    default:
        return value.d;
    }
}

// Looks for the very same attribute object among the top-level ones; children of compounds are not
// searched.
bool NodeType::has(const Attribute* attribute) const {
    for (const Ref<Attribute>& a : inherited)
        if (a.get() == attribute) return true;
    for (const Ref<Attribute>& a : added)
        if (a.get() == attribute) return true;
    return false;
}

namespace {
// Matches long or short names and goes one level down into children. An attribute's own children
// are tried before the next attribute in the list. The list keeps ownership of the result.
Attribute* findIn(const std::vector<Ref<Attribute>>& list, const std::string& name) {
    for (const Ref<Attribute>& a : list) {
        if (a->name == name || a->shortName == name) return a.get();
        for (const Ref<Attribute>& c : a->children) {
            if (c->name == name || c->shortName == name) return c.get();
        }
    }
    return nullptr;
}
} // namespace

Attribute* NodeType::find(const std::string& name) const {
    // Attributes added by the type itself come first, so they win over inherited ones of the same
    // name.
    if (Attribute* a = findIn(added, name)) return a;
    return findIn(inherited, name);
}

Node::~Node() = default;

MFn::Type Node::apiType() const {
    return type && type->kind == MPxNode::kDeformerNode ? MFn::kPluginDeformerNode : MFn::kPluginDependNode;
}

// Creates the value from the attribute's defaults on first use; later calls return the stored one.
// The attribute must not be null, since it is read when no value exists yet.
Value* Node::topValue(Attribute* attribute) {
    auto it = values.find(attribute);
    if (it == values.end()) {
        it = values.emplace(attribute, makeValue(*attribute, false)).first;
    }
    return &it->second;
}

// Walks the path from the top attribute down. For steps a with index 2, then b with index -1, it
// takes the value of a, its element 2, then child b. With create false nothing is added, and a gap
// gives null.
Value* resolve(PlugPath& path, bool create) {
    if (!path.node || path.steps.empty()) return nullptr;
    Attribute* top = path.steps.front().attribute;
    Value* value = nullptr;
    if (create) {
        value = path.node->topValue(top);
    } else {
        auto it = path.node->values.find(top);
        if (it == path.node->values.end()) return nullptr;
        value = &it->second;
    }
    for (std::size_t s = 0; s < path.steps.size(); ++s) {
        const PlugStep& step = path.steps[s];
        if (s > 0) {
            // Descend from the parent compound into this child.
            Attribute* parent = path.steps[s - 1].attribute;
            const int child = parent->childIndex(step.attribute);
            // An array addressed without an index has no child values, and neither has a numeric
            // compound, so stepping into their children ends here even when create is true.
            if (child < 0 || static_cast<std::size_t>(child) >= value->children.size()) return nullptr;
            value = &value->children[static_cast<std::size_t>(child)];
        }
        // A negative index means the step names the value itself, not an element of it.
        if (step.index >= 0) {
            const unsigned int index = static_cast<unsigned int>(step.index);
            auto it = value->elements.find(index);
            if (it == value->elements.end()) {
                if (!create) return nullptr;
                // Elements are sparse: asking for index 7 creates that one entry and none below
                // it.
                it = value->elements.emplace(index, makeValue(*step.attribute, true)).first;
            }
            value = &it->second;
        }
    }
    return value;
}

namespace {
std::atomic<unsigned long> g_arrayEpoch{0};
} // namespace

unsigned long arrayEpoch() { return g_arrayEpoch.load(std::memory_order_acquire); }
// Call this after the change is made: a thread that reads the new count through arrayEpoch() then
// also sees the writes that came before it.
void arraysReshaped() { g_arrayEpoch.fetch_add(1, std::memory_order_acq_rel); }

namespace {
// A depth instead of a flag lets scopes nest: when the inner of two ends, the count falls to 1 and
// active() stays true. Other threads are not affected.
thread_local int t_passDepth = 0;
} // namespace

PassScope::PassScope() { ++t_passDepth; }
PassScope::~PassScope() { --t_passDepth; }
bool PassScope::active() { return t_passDepth > 0; }

Registry& Registry::instance() {
    // Never destroyed: plug-in statics may release attributes during process exit.
    static Registry* registry = new Registry();
    return *registry;
}

// Searches in list order and returns the first match, or null; the registry keeps ownership.
NodeType* Registry::typeByName(const std::string& name) const {
    for (const Ref<NodeType>& t : types)
        if (t->name == name) return t.get();
    return nullptr;
}

NodeType* Registry::typeById(unsigned int id) const {
    for (const Ref<NodeType>& t : types)
        if (t->id.id() == id) return t.get();
    return nullptr;
}

CommandType* Registry::commandByName(const std::string& name) const {
    for (const Ref<CommandType>& c : commands)
        if (c->name == name) return c.get();
    return nullptr;
}

// Counts and logs a refusal but does not touch the value, so the caller must have left it
// unchanged for the message to hold. A null attribute is printed as a question mark.
void Registry::refusedWrite(const Attribute* attribute, const char* accessor, WriteResult why) {
    ++accessorMismatches;
    std::cerr << "lidhost: " << accessor << " on attribute '" << (attribute ? attribute->name : std::string("?"))
              << "' refused: " << writeResultText(why) << "; the value is unchanged\n";
}

void Registry::accessorMismatch(const Attribute* attribute, const char* accessor) {
    // Shares its counter with refusedWrite(), so the total covers both kinds of report.
    ++accessorMismatches;
    std::cerr << "lidhost: " << accessor << " does not match the type of attribute '"
              << (attribute ? attribute->name : std::string("?")) << "'\n";
}

} // namespace lidhost
