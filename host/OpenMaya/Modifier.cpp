// The graph modifier: plug values set on doIt, and the values before put back on undoIt.
#include "Commands.h"
#include "DirtyPropagation.h"
#include "Model.h"
#include "ValueWriter.h"

#include <maya/MDGModifier.h>

#include <atomic>
#include <vector>

namespace lidhost {

struct PlugChange {
    PlugPath path;
    double number = 0.0;
    // What the plug held when doIt set it; absent: the element did not exist.
    bool existed = false;
    Value before;
};

struct ModifierData {
    std::vector<PlugChange> changes;
    std::size_t done = 0; // changes carried out, from the first
};

} // namespace lidhost

using lidhost::ModifierData;
using lidhost::PlugChange;
using lidhost::PlugPath;
using lidhost::Value;

namespace {

// The value that holds the plug's number: a component of a triple lives in its parent's.
PlugPath holder(const PlugPath& path) {
    PlugPath owner(path);
    const lidhost::Attribute* a = path.steps.back().attribute;
    if (a->parent && a->parent->isNumericCompound()) owner.steps.pop_back();
    return owner;
}

MStatus queue(ModifierData& data, const MPlug& plug, double number) {
    const PlugPath* path = lidhost::ObjectAccess::path(plug);
    if (!path) return MStatus::kInvalidParameter;
    const lidhost::PlugStep& last = path->steps.back();
    if (last.attribute->array && last.index < 0) return MStatus::kInvalidParameter;
    if (last.attribute->kind != lidhost::AttributeKind::Numeric &&
        last.attribute->kind != lidhost::AttributeKind::Enum) {
        return MStatus::kInvalidParameter;
    }
    PlugChange change;
    change.path = *path;
    change.number = number;
    data.changes.push_back(change);
    return MStatus::kSuccess;
}

void restore(PlugChange& change) {
    PlugPath owner = holder(change.path);
    if (change.existed) {
        if (Value* value = lidhost::resolve(owner, true)) *value = change.before;
        return;
    }
    const long index = owner.steps.back().index;
    if (index < 0) {
        // A value never stored read as the default, and does so again.
        if (Value* value = lidhost::resolve(owner, true))
            *value = lidhost::makeValue(*owner.steps.back().attribute, false);
        return;
    }
    if (lidhost::madeElementOnUndo() == lidhost::MadeElementOnUndo::KeptAtDefault) {
        // The element stays, as the platform may leave it, reading the attribute's default.
        if (Value* value = lidhost::resolve(owner, true))
            *value = lidhost::makeValue(*owner.steps.back().attribute, false);
        return;
    }
    // An element the change made goes again.
    PlugPath array(owner);
    array.steps.back().index = -1;
    if (Value* parent = lidhost::resolve(array, false)) {
        parent->table.forget();
        parent->elements.erase(static_cast<unsigned int>(index));
    }
}

} // namespace

namespace lidhost {
namespace {
std::atomic<MadeElementOnUndo> g_madeElementOnUndo{MadeElementOnUndo::Removed};
}
MadeElementOnUndo madeElementOnUndo() { return g_madeElementOnUndo.load(); }
void setMadeElementOnUndo(MadeElementOnUndo reading) { g_madeElementOnUndo.store(reading); }
} // namespace lidhost

MDGModifier::MDGModifier() : m_data(new ModifierData()) {}
MDGModifier::~MDGModifier() { delete m_data; }

MStatus MDGModifier::newPlugValueDouble(const MPlug& plug, double doubleValue) {
    return queue(*m_data, plug, doubleValue);
}
MStatus MDGModifier::newPlugValueFloat(const MPlug& plug, float floatValue) { return queue(*m_data, plug, floatValue); }
MStatus MDGModifier::newPlugValueInt(const MPlug& plug, int intValue) { return queue(*m_data, plug, intValue); }
MStatus MDGModifier::newPlugValueShort(const MPlug& plug, short shortValue) { return queue(*m_data, plug, shortValue); }
MStatus MDGModifier::newPlugValueBool(const MPlug& plug, bool boolValue) {
    return queue(*m_data, plug, boolValue ? 1.0 : 0.0);
}

MStatus MDGModifier::doIt() {
    for (; m_data->done < m_data->changes.size(); ++m_data->done) {
        PlugChange& change = m_data->changes[m_data->done];
        PlugPath owner = holder(change.path);
        const Value* before = lidhost::resolve(owner, false);
        change.existed = before != nullptr;
        if (before) change.before = *before;
        // The same checks as setAttr: a value the plug refuses stops here, the changes before it done.
        const lidhost::WriteResult written =
            lidhost::writeNumber(*change.path.steps.back().attribute, change.number, lidhost::WriteRoute::SetAttr,
                                 [&]() -> Value* { return lidhost::resolve(owner, true); });
        if (written != lidhost::WriteResult::Written) return MStatus::kInvalidParameter;
        lidhost::plugDirtied(change.path);
    }
    return MStatus::kSuccess;
}

MStatus MDGModifier::undoIt() {
    while (m_data->done > 0) {
        PlugChange& change = m_data->changes[--m_data->done];
        restore(change);
        lidhost::plugDirtied(change.path);
    }
    return MStatus::kSuccess;
}
