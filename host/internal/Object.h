// Reference-counted base of everything an MObject can refer to, and the one door through
// which the stand-in's libraries reach the private parts of the public classes.
#pragma once

#include <maya/MArrayDataHandle.h>
#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MPxCommand.h>
#include <maya/MPxNode.h>
#include <maya/MSelectionList.h>
#include <maya/MSyntax.h>

#include <atomic>
#include <utility>

namespace lidhost {

class LIDHOST_API Object {
public:
    Object() = default;
    // A copy is a new object: nothing refers to it yet.
    Object(const Object&) : m_refs(0) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;
    virtual MFn::Type apiType() const = 0;
    virtual const char* apiTypeStr() const = 0;

    // Atomic: the host may evaluate two nodes at once, and both may hold the same object (an
    // attribute, a shared mesh). The last release sees every write made before the others.
    void retain() { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void release() {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }

private:
    std::atomic<int> m_refs{0};
};

// Intrusive shared pointer to an Object subclass.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(T* object) : m_object(object) {
        if (m_object) m_object->retain();
    }
    Ref(const Ref& other) : Ref(other.m_object) {}
    Ref(Ref&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    ~Ref() {
        if (m_object) m_object->release();
    }
    Ref& operator=(Ref other) noexcept {
        std::swap(m_object, other.m_object);
        return *this;
    }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

struct Value;
struct SyntaxData;
struct SelectionData;
class Attribute;
class Node;
struct PlugPath;
struct DirtyPlugs;

struct LIDHOST_API ObjectAccess {
    static Object* get(const MObject& handle) { return handle.m_object; }
    static MObject make(Object* object);

    template <class T> static T* as(const MObject& handle) { return dynamic_cast<T*>(handle.m_object); }

    static Node* node(const MPxNode& node);
    static void bind(MPxNode& user, Node* node) { user.m_node = reinterpret_cast<Object*>(node); }

    // Inline: an array walk makes one per element.
    static MDataHandle dataHandle(Value* value, Attribute* attribute, int component = -1) {
        MDataHandle handle;
        handle.m_value = value;
        handle.m_attribute = attribute;
        handle.m_component = component;
        return handle;
    }
    static Value* value(const MDataHandle& handle) { return handle.m_value; }
    static Attribute* attribute(const MDataHandle& handle) { return handle.m_attribute; }
    static int component(const MDataHandle& handle) { return handle.m_component; }

    static MArrayDataHandle arrayHandle(Value* array, Attribute* attribute);
    static Value* array(const MArrayDataHandle& handle) { return handle.m_array; }

    static MDataBlock* newDataBlock(Node* node);
    static void deleteDataBlock(MDataBlock* block);

    static PlugPath* path(const MPlug& plug) { return plug.m_path; }

    static SyntaxData* syntax(const MSyntax& syntax) { return syntax.m_data; }
    static SelectionData* selection(const MSelectionList& list) { return list.m_data; }
    static void bindCommand(MPxCommand& command, Object* type) { command.m_type = type; }
    static Object* commandType(const MPxCommand& command) { return command.m_type; }
    static MPlug plug(const PlugPath& path);
#if MAYA_API_VERSION >= 201600
    // The node's preEvaluation, told of `plugs` (DirtyPropagation.h).
    static MStatus preEvaluate(MPxNode& user, DirtyPlugs& plugs);
#endif
};

} // namespace lidhost
