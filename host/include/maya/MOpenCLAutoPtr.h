// Owners of OpenCL objects (OpenMaya, 2016 and later): each holds one reference on a cl_mem,
// cl_event or cl_kernel and releases it when it lets go. Taking a raw handle (attach, or the
// NoRef constructor) takes over the reference the caller had; copying one owner to another adds
// a reference. Moves (2019 and later) hand the reference over. Current generation only.
#ifndef LIDHOST_MAYA_MOPENCLAUTOPTR_H
#define LIDHOST_MAYA_MOPENCLAUTOPTR_H

#include <maya/MApiNamespace.h>

#if __cplusplus < 201103L
#error "the GPU override's headers are the current kits': C++11 or later"
#endif

#include <clew/clew_cl.h>

#include <maya/MTypes.h>

#include <utility>

namespace lidhost {

// The reference counting of one kind of OpenCL object.
template <typename Handle, cl_int (*Retain)(Handle), cl_int (*Release)(Handle)> class CLOwner {
public:
    // Marks a constructor that takes over the caller's reference instead of adding one.
    enum NoRef { kNoRef };

    CLOwner() : m_value(NULL) {}
    ~CLOwner() { reset(); }
    CLOwner(const CLOwner& other) : m_value(other.m_value) {
        if (m_value != NULL) Retain(m_value);
    }
    CLOwner(CLOwner&& other) : m_value(other.m_value) { other.m_value = NULL; }
    CLOwner(Handle value, NoRef) : m_value(value) {}
    CLOwner& operator=(const CLOwner& other) {
        CLOwner copy(other);
        swap(copy);
        return *this;
    }
    CLOwner& operator=(CLOwner&& other) {
        swap(other);
        return *this;
    }

    // Takes over the caller's reference on value, letting go of the one held.
    void attach(Handle value) {
        reset();
        m_value = value;
    }
    // Hands the held reference to the caller.
    Handle detach() {
        Handle value = m_value;
        m_value = NULL;
        return value;
    }
    void reset() {
        if (m_value != NULL) Release(m_value);
        m_value = NULL;
    }
    Handle get() const { return m_value; }
    bool isNull() const { return m_value == NULL; }
    bool operator!() const { return m_value == NULL; }
    // For OpenCL calls that take an array of handles (an event wait list of one).
    const Handle* getReadOnlyRef() const { return &m_value; }
    // For OpenCL calls that create an object into a pointer: the held reference goes first.
    Handle* getReferenceForAssignment() {
        reset();
        return &m_value;
    }
    void swap(CLOwner& other) { std::swap(m_value, other.m_value); }
    bool operator==(const CLOwner& other) const { return m_value == other.m_value; }
    bool operator==(Handle other) const { return m_value == other; }
    bool operator<(const CLOwner& other) const { return m_value < other.m_value; }

private:
    Handle m_value;
};

} // namespace lidhost

OPENMAYA_MAJOR_NAMESPACE_OPEN

// Classes of their own, as the platform has them, so that each is a type a plug-in can name.
class MAutoCLMem : public lidhost::CLOwner<cl_mem, clRetainMemObject, clReleaseMemObject> {
public:
    using CLOwner::CLOwner;
};

class MAutoCLEvent : public lidhost::CLOwner<cl_event, clRetainEvent, clReleaseEvent> {
public:
    using CLOwner::CLOwner;
};

class MAutoCLKernel : public lidhost::CLOwner<cl_kernel, clRetainKernel, clReleaseKernel> {
public:
    using CLOwner::CLOwner;
};

OPENMAYA_NAMESPACE_CLOSE

#endif
