// The GPU override's platform side: buffers, geometry data on the device, the override's base
// class and the registry of overrides by node type.
#include "DeviceEvaluator.h"

#include <maya/MGPUDeformerRegistry.h>
#include <maya/MOpenCLInfo.h>
#include <maya/MPxGPUDeformer.h>

#include <mutex>
#include <vector>

// ---- MGPUDeformerBuffer

MGPUDeformerBuffer::MGPUDeformerBuffer(const MPlug& plug, const MUniqueString& name, bool readOnly,
                                       unsigned int elementSizeInBytes, unsigned int elementCount,
                                       unsigned int capacityInBytes, const MAutoCLMem& buffer,
                                       const MAutoCLEvent& event)
    : m_plug(plug), m_name(name), m_valid(!buffer.isNull()), m_readOnly(readOnly), m_elementSize(elementSizeInBytes),
      m_elementCount(elementCount), m_capacity(capacityInBytes), m_buffer(buffer), m_event(event) {}

// The "no buffer" value: getBuffer and createOutputBuffer return it when they have nothing to
// give, and callers tell it by isValid().
MGPUDeformerBuffer::MGPUDeformerBuffer()
    : m_plug(), m_name(), m_valid(false), m_readOnly(true), m_elementSize(0), m_elementCount(0), m_capacity(0),
      m_buffer(), m_event() {}

MGPUDeformerBuffer::~MGPUDeformerBuffer() {}

// Settled by the constructor from the memory handle, and cleared by destroy().
bool MGPUDeformerBuffer::isValid() const { return m_valid; }
const MUniqueString MGPUDeformerBuffer::name() const { return m_name; }
const MPlug MGPUDeformerBuffer::plug() const { return m_plug; }
bool MGPUDeformerBuffer::isReadOnly() const { return m_readOnly; }
unsigned int MGPUDeformerBuffer::elementSizeInBytes() const { return m_elementSize; }
unsigned int MGPUDeformerBuffer::elementCount() const { return m_elementCount; }
const MAutoCLMem MGPUDeformerBuffer::buffer() const { return m_buffer; }
const MAutoCLEvent MGPUDeformerBuffer::bufferReadyEvent() const { return m_event; }
// Changes this object only: a copy already stored with setBuffer keeps its earlier event, so set
// the event before storing the buffer.
void MGPUDeformerBuffer::setBufferReadyEvent(const MAutoCLEvent& event) { m_event = event; }

// Gives up this object's hold on the memory and the event. Name, plug and sizes stay readable, so
// check isValid() before using the memory.
void MGPUDeformerBuffer::destroy() {
    m_buffer.reset();
    m_event.reset();
    m_valid = false;
}

// ---- MGPUDeformerData

namespace {
// The cast is unchecked: impl must point to a GpuDataImpl.
lidhost::GpuDataImpl& buffersOf(void* impl) { return *static_cast<lidhost::GpuDataImpl*>(impl); }

// A buffer given with a plug matches that plug; one given without (a null plug) any.
bool samePlug(const MPlug& a, const MPlug& b) {
    // Elements 0 and 1 of one array attribute are different plugs, because the logical index is
    // compared too.
    return a.isNull() || b.isNull() || (a.node() == b.node() && a.attribute() == b.attribute() &&
                                        a.logicalIndex() == b.logicalIndex());
}
} // namespace

// The pointer is borrowed: the destructor frees nothing, so the buffer list has to outlive this
// object.
MGPUDeformerData::MGPUDeformerData(void* impl) : m_impl(impl) {}
// The copy shares the list rather than duplicating it, so a buffer set through one is found
// through the other.
MGPUDeformerData::MGPUDeformerData(const MGPUDeformerData& other) : m_impl(other.m_impl) {}
MGPUDeformerData::~MGPUDeformerData() {}

// Keeps one buffer per name and plug. Setting "positions" for element 0 twice replaces the first;
// setting it for element 1 adds a second. A buffer without a plug replaces the first one of its
// name, whatever that one's plug.
void MGPUDeformerData::setBuffer(const MGPUDeformerBuffer& buffer) {
    std::vector<MGPUDeformerBuffer>& buffers = buffersOf(m_impl).buffers;
    for (MGPUDeformerBuffer& held : buffers) {
        if (held.name() == buffer.name() && samePlug(held.plug(), buffer.plug())) {
            held = buffer;
            return;
        }
    }
    buffers.push_back(buffer);
}

// Where several plugs have a buffer of this name, the one added first is returned; the overload
// with a plug tells them apart.
MGPUDeformerBuffer MGPUDeformerData::getBuffer(const MUniqueString& name) const {
    for (const MGPUDeformerBuffer& held : buffersOf(m_impl).buffers) {
        if (held.name() == name) return held;
    }
    return MGPUDeformerBuffer();
}

MGPUDeformerBuffer MGPUDeformerData::getBuffer(const MUniqueString& name, const MPlug& plug) const {
    for (const MGPUDeformerBuffer& held : buffersOf(m_impl).buffers) {
        if (held.name() == name && samePlug(held.plug(), plug)) return held;
    }
    return MGPUDeformerBuffer();
}

// ---- MPxGPUDeformer

MPxGPUDeformer::MPxGPUDeformer() {}
MPxGPUDeformer::~MPxGPUDeformer() {}

// The base does no device work and reports failure, so an override has to supply its own evaluate.
MPxGPUDeformer::DeformerStatus MPxGPUDeformer::evaluate(MDataBlock&, const MEvaluationNode&, const MPlug&,
                                                        const MPlugArray&, const MGPUDeformerData&,
                                                        MGPUDeformerData&) {
    return kDeformerFailure;
}

// Does nothing, so only an override that holds resources of its own needs to define it.
void MPxGPUDeformer::terminate() {}

// Makes a writable buffer with the input's plug, name and layout. The contents are not copied and
// start undefined, so the override's kernel has to write every element.
MGPUDeformerBuffer MPxGPUDeformer::createOutputBuffer(const MGPUDeformerBuffer& inputBuffer) {
    const lidhost::OpenCLHost& host = lidhost::openCLHost();
    if (!inputBuffer.isValid() || !host.present) return MGPUDeformerBuffer();
    // 1000 elements of 12 bytes need 12,000 bytes; the cast makes the multiplication run in
    // size_t.
    const size_t bytes = static_cast<size_t>(inputBuffer.elementSizeInBytes()) * inputBuffer.elementCount();
    cl_int status = CL_SUCCESS;
    // OpenCL refuses a buffer of size zero, so empty geometry gets one byte, while the capacity
    // recorded below stays 0.
    cl_mem memory = clCreateBuffer(host.context, CL_MEM_READ_WRITE, bytes > 0 ? bytes : 1, nullptr, &status);
    if (status != CL_SUCCESS) return MGPUDeformerBuffer();
    // The wrapper takes over the reference clCreateBuffer returned. The event is empty until the
    // override sets one with setBufferReadyEvent.
    return MGPUDeformerBuffer(inputBuffer.plug(), inputBuffer.name(), false, inputBuffer.elementSizeInBytes(),
                              inputBuffer.elementCount(), static_cast<unsigned int>(bytes),
                              MAutoCLMem(memory, MAutoCLMem::kNoRef), MAutoCLEvent());
}

// Compares nothing itself: the evaluation node decides whether the attribute counts as changed.
bool MPxGPUDeformer::hasAttributeBeenModified(const MEvaluationNode& evaluationNode, const MObject& attribute) {
    return evaluationNode.dirtyPlugExists(attribute);
}

// Interning gives equal names for equal text, so a name made here matches a buffer stored under
// one made elsewhere.
MUniqueString MPxGPUDeformer::sPositionsName() { return MUniqueString::intern("positions"); }
MUniqueString MPxGPUDeformer::sGeometryMatrixName() { return MUniqueString::intern("geometryMatrix"); }
MUniqueString MPxGPUDeformer::sInverseGeometryMatrixName() { return MUniqueString::intern("inverseGeometryMatrix"); }

// ---- MGPUDeformerRegistry

namespace lidhost {

namespace {

struct Registrations {
    std::mutex mutex;
    // At most one entry per node class, since registerGPUDeformerCreator refuses a second.
    std::vector<GpuRegistration> all;
    std::function<void(const GpuRegistration&)> beforeDeregistration;
};

Registrations& registrations() {
    static Registrations* held = new Registrations; // outlives every module's static destructors
    return *held;
}

} // namespace

// The pointer leads into the registry's vector. Registering or deregistering can move the entries,
// so use it before either happens and don't keep it.
const GpuRegistration* gpuRegistration(const std::string& nodeClass) {
    Registrations& held = registrations();
    std::lock_guard<std::mutex> lock(held.mutex);
    for (const GpuRegistration& registration : held.all) {
        if (registration.nodeClass == nodeClass) return &registration;
    }
    return nullptr;
}

// There is one hook: setting another replaces it, and an empty function turns it off.
void setGpuDeregistrationHook(std::function<void(const GpuRegistration&)> hook) {
    registrations().beforeDeregistration = std::move(hook);
}

} // namespace lidhost

// The first registration for a node class wins, whoever the registrant is; a replacement has to
// wait until that one is deregistered.
MStatus MGPUDeformerRegistry::registerGPUDeformerCreator(const MString& nodeClassName, const MString& registrantId,
                                                         MGPUDeformerRegistrationInfo* registrationInfo) {
    if (registrationInfo == nullptr || nodeClassName.length() == 0) return MStatus::kInvalidParameter;
    lidhost::Registrations& held = lidhost::registrations();
    std::lock_guard<std::mutex> lock(held.mutex);
    for (const lidhost::GpuRegistration& registration : held.all) {
        if (registration.nodeClass == nodeClassName.asChar()) return MStatus::kFailure;
    }
    lidhost::GpuRegistration registration;
    registration.nodeClass = nodeClassName.asChar();
    registration.registrant = registrantId.asChar();
    // Only the pointer is kept, so the info has to live until deregistration has returned.
    registration.info = registrationInfo;
    held.all.push_back(registration);
    return MStatus::kSuccess;
}

// Node class and registrant must both match, so one registrant cannot remove another's entry by
// naming the class alone.
MStatus MGPUDeformerRegistry::deregisterGPUDeformerCreator(const MString& nodeClassName,
                                                           const MString& registrantId) {
    lidhost::Registrations& held = lidhost::registrations();
    std::unique_lock<std::mutex> lock(held.mutex);
    for (auto it = held.all.begin(); it != held.all.end(); ++it) {
        if (it->nodeClass != nodeClassName.asChar() || it->registrant != registrantId.asChar()) continue;
        // A copy, because the entry itself may move or go once the lock is released.
        const lidhost::GpuRegistration going = *it;
        // The hook runs without the lock: the mutex is not recursive, so a hook calling
        // gpuRegistration would otherwise deadlock. The entry is still listed meanwhile, and
        // lookups find it.
        lock.unlock();
        // The evaluator terminates and deletes the overrides it made before the info goes.
        if (held.beforeDeregistration) held.beforeDeregistration(going);
        lock.lock();
        // Searched for again, since changes made while unlocked may have invalidated the iterator.
        // If the entry has already gone, the loop simply ends.
        for (auto again = held.all.begin(); again != held.all.end(); ++again) {
            if (again->nodeClass == going.nodeClass && again->registrant == going.registrant) {
                held.all.erase(again);
                break;
            }
        }
        // Returns at once, because the outer iterator may no longer be valid after the erase.
        return MStatus::kSuccess;
    }
    return MStatus::kFailure;
}

// Needs the registration to exist already: call it after registerGPUDeformerCreator with the same
// class and registrant, or it fails.
MStatus MGPUDeformerRegistry::addConditionalAttribute(const MString& nodeClassName, const MString& registrantId,
                                                      const MObject& conditionalAttribute) {
    const lidhost::Attribute* attribute = lidhost::ObjectAccess::as<lidhost::Attribute>(conditionalAttribute);
    if (attribute == nullptr) return MStatus::kInvalidParameter;
    lidhost::Registrations& held = lidhost::registrations();
    std::lock_guard<std::mutex> lock(held.mutex);
    for (lidhost::GpuRegistration& registration : held.all) {
        if (registration.nodeClass == nodeClassName.asChar() && registration.registrant == registrantId.asChar()) {
            // Appended without a check for duplicates, so an attribute added twice is listed
            // twice. Only the pointer is stored.
            registration.conditional.push_back(attribute);
            return MStatus::kSuccess;
        }
    }
    return MStatus::kFailure;
}
