// The GPU override: the node's own gathering of members, bulges and painted weights, laid out
// flat and run by one kernel, one work item per visited vertex.
#include "node/LidMorphGPU.h"

#include <cstddef>
#include <cstring>

#include <maya/MArrayDataHandle.h>
#include <maya/MDataHandle.h>
#include <maya/MFnData.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnGeometryData.h>
#include <maya/MItGeometry.h>
#include <maya/MMatrix.h>
#include <maya/MOpenCLInfo.h>
#include <maya/MPxDeformerNode.h>

#include "node/GeometryReading.h"
#include "node/LidMorph.h"
#include "node/LidMorphGPUKernel.h"
#include "node/PaintedWeights.h"
#include "shaping/LaneKernels.h"

namespace {

// Registration and deregistration must use the same node type and registrant, or the creator is
// not found again.
const char* const kNodeType = "lidMorph";
const char* const kRegistrant = "lidMorph";
// Has to equal the name of the kernel function in the source string, since the kernel is looked up
// by it.
const char* const kKernelName = "lidMorphDeform";

// computeDisplacements' "Stored"; the gathering's mark that it asked for a measurement.
const short kModeStored = 1;
// Compared with what gatherMembers returns, so it has to agree with the value the node's reading
// rules use.
const short kModeRequested = -1;

// The kernel's layout of one member and one bulge (LidMorphGPU.cl).
const std::size_t kMemberStride = 70;
// In order: target start, target count, opposite start, opposite count and flags. Starts and
// counts are in points, not bytes.
const std::size_t kMemberInts = 5;
// Two matrices of 16 numbers plus strength, radius and outsideBelow: 16 + 16 + 3 = 35, with no
// padding.
const std::size_t kBulgeStride = 35;
// The start and the count of the bulge's weights in the shared weight buffer.
const std::size_t kBulgeInts = 2;
// Separate bits, so that they combine in one int: a member with an opposite mesh and a zero Y
// curve has 1 | 4 = 5.
const int kHasOpposite = 1, kCurveXZero = 2, kCurveYZero = 4, kCurveZZero = 8;
// The number of doubles uploaded from the node's falloff table, which must hold at least that
// many.
const std::size_t kFalloffSamples = 65;

// What the evaluator asks of the registration.
class lidMorphGPUInfo : public MGPUDeformerRegistrationInfo {
public:
    virtual MPxGPUDeformer* createGPUDeformer() override { return new lidMorphGPU(); }

    // Depends on the device alone, never on the node's values, which validateNodeValues looks at.
    virtual bool validateNodeInGraph(MDataBlock&, const MEvaluationNode&, const MPlug&,
                                     MStringArray* messages) override {
        const char* reason = lidMorphGPU::deviceReason();
        if (reason != NULL) {
            MOpenCLInfo::appendMessage(messages, "lidMorph: %s", reason);
        }
        return reason == NULL;
    }

    // Judges the values in the data block. An acceptance here is not final, because evaluate puts
    // the same question to cpuOnlyReason again.
    virtual bool validateNodeValues(MDataBlock& block, const MEvaluationNode&, const MPlug&,
                                    MStringArray* messages) override {
        const char* reason = lidMorphGPU::cpuOnlyReason(block);
        if (reason != NULL) {
            MOpenCLInfo::appendMessage(messages, "lidMorph: %s", reason);
        }
        return reason == NULL;
    }
};

// Has static lifetime because the registry is given its address and uses it after registerOverride
// has returned.
lidMorphGPUInfo g_registrationInfo;

// Writes the matrix row by row, 16 numbers, the order in which the kernel has to index it.
void appendMatrix(std::vector<double>& numbers, const double (*m)[4]) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            numbers.push_back(m[r][c]);
        }
    }
}

} // namespace

// Makes no OpenCL calls: the kernel and the buffers are created by the first evaluate that needs
// them. A capacity of 0 marks a buffer as not yet made.
lidMorphGPU::lidMorphGPU()
    : m_kernel(), m_work(), m_memberNumbers(), m_bulgeNumbers(), m_memberPlaces(), m_bulgePlaces(), m_meshPoints(0),
      m_uploadedPlaces(), m_meshesOnDevice(false) {
    DeviceBuffer empty;
    empty.capacity = 0;
    m_ids = m_members = m_memberInts = m_meshBuffer = m_bulges = m_bulgeInts = m_bulgeWeights = m_painted =
        m_table = empty;
}

lidMorphGPU::~lidMorphGPU() { terminate(); }

// Can run more than once, as it does when the host calls it before the destructor: the kernel is
// tested for null and cleared, and resetting an empty buffer changes nothing. The object can
// evaluate again afterwards, since evaluate rebuilds what is gone.
void lidMorphGPU::terminate() {
    if (!m_kernel.isNull()) {
        MOpenCLInfo::releaseOpenCLKernel(m_kernel);
        m_kernel.reset();
    }
    // Forces the next evaluate to send the meshes again. This is why m_uploadedPlaces may keep its
    // old content: the flag is tested first.
    m_meshesOnDevice = false;
    // A buffer added to the class has to be added here and in the constructor, or its device
    // memory and capacity outlive this call.
    DeviceBuffer* buffers[] = {&m_ids,   &m_members,     &m_memberInts, &m_meshBuffer, &m_bulges,
                               &m_bulgeInts, &m_bulgeWeights, &m_painted,  &m_table};
    for (std::size_t b = 0; b < sizeof buffers / sizeof buffers[0]; ++b) {
        buffers[b]->memory.reset();
        buffers[b]->capacity = 0;
    }
}

MStatus lidMorphGPU::registerOverride() {
    const MStatus status = MGPUDeformerRegistry::registerGPUDeformerCreator(kNodeType, kRegistrant, &g_registrationInfo);
    if (!status) {
        return status;
    }
    // "Run" measures on the CPU; a stored value of -1 is measured by every pass.
    MGPUDeformerRegistry::addConditionalAttribute(kNodeType, kRegistrant, lidMorph::computeDisplacements);
    // A change to one of the two conditional attributes makes the host validate the values again.
    // inputTarget is not among them, so evaluate has to check for new elements itself.
    MGPUDeformerRegistry::addConditionalAttribute(kNodeType, kRegistrant, lidMorph::maxDisplacement);
    return MStatus::kSuccess;
}

MStatus lidMorphGPU::deregisterOverride() {
    return MGPUDeformerRegistry::deregisterGPUDeformerCreator(kNodeType, kRegistrant);
}

// Returns NULL when the device will do, otherwise a string literal that the caller must not free.
const char* lidMorphGPU::deviceReason() {
    cl_device_id device = MOpenCLInfo::getOpenCLDeviceId();
    if (device == NULL || MOpenCLInfo::getOpenCLContext() == NULL) {
        return "the host has no OpenCL device";
    }
    // OpenCL reports a device without double precision as an empty set of capability bits, so 0 is
    // a refusal, and a failed query is treated the same way.
    cl_device_fp_config doubles = 0;
    if (clGetDeviceInfo(device, CL_DEVICE_DOUBLE_FP_CONFIG, sizeof doubles, &doubles, NULL) != CL_SUCCESS ||
        doubles == 0) {
        return "the OpenCL device has no double precision, which the lid arithmetic needs";
    }
    return NULL;
}

// Gives the first reason why gatherMembers would measure, or NULL if it would not. In stored mode,
// with meshed elements 0 and 2 holding 1.5 and -1, element 0 passes and element 2 returns the
// reason for a negative value. It only reads, so it can be called during validation and again in
// evaluate.
const char* lidMorphGPU::cpuOnlyReason(MDataBlock& block) {
    MArrayDataHandle targets = block.inputArrayValue(lidMorph::inputTarget);
    const unsigned int elementCount = targets.elementCount();
    const short mode = block.inputValue(lidMorph::computeDisplacements).asShort();
    MArrayDataHandle stored = block.inputArrayValue(lidMorph::maxDisplacement);
    // As the pass visits them: the first element with a mesh decides whether it measures.
    for (unsigned int e = 0; e < elementCount; ++e, targets.next()) {
        // gatherMembers skips these elements too, so a missing maxDisplacement on them does not
        // matter.
        if (targets.inputValue().child(lidMorph::inputMesh).type() != MFnData::kMesh) {
            continue;
        }
        // Tested inside the loop, not ahead of it: without a single meshed element nothing is
        // measured, and even the "Run" mode leaves the GPU usable.
        if (mode != kModeStored) {
            return "computeDisplacements is \"Run\": the pass measures maxDisplacement and stores it on the node";
        }
        // A successful jump also positions the handle for the read that follows.
        if (!stored.jumpToElement(targets.elementIndex())) {
            return "an inputTarget element has no maxDisplacement: the pass measures it and stores it on the node";
        }
        // Zero is accepted as a stored value; only values below it ask for a measurement.
        if (stored.inputValue().asDouble() < 0.0) {
            return "a maxDisplacement is negative (a target that moves no vertex): every pass measures it again";
        }
    }
    return NULL;
}

// Makes sure the buffer holds at least the given bytes. A request for 1000 creates 1000 + 500 + 64
// = 1564, and later requests up to 1564 reuse it. The constant 64 also gives an empty request a
// real buffer, as OpenCL refuses to create one of size 0. Old contents are not carried over when
// it grows, so the caller must write everything again.
bool lidMorphGPU::reserve(DeviceBuffer& buffer, size_t bytes) {
    if (!buffer.memory.isNull() && buffer.capacity >= bytes) {
        return true;
    }
    // Grown by half again, so that a geometry that grows frame by frame does not remake it each time.
    const size_t capacity = bytes + bytes / 2 + 64;
    cl_int status = CL_SUCCESS;
    buffer.memory.attach(clCreateBuffer(MOpenCLInfo::getOpenCLContext(), CL_MEM_READ_ONLY, capacity, NULL, &status));
    if (status != CL_SUCCESS) {
        // With the handle dropped and the capacity at 0, the next call tries to create the buffer
        // afresh.
        buffer.memory.detach();
        buffer.capacity = 0;
        return false;
    }
    buffer.capacity = capacity;
    return true;
}

// The offset is in bytes. Empty data returns early, which is what allows callers to pass NULL for
// an empty vector.
bool lidMorphGPU::write(DeviceBuffer& buffer, size_t offset, const void* data, size_t bytes) {
    if (bytes == 0) {
        return true;
    }
    // The write blocks (CL_TRUE), so the source memory is free again on return. That matters
    // because the sources are vectors refilled by the next evaluation and points belonging to the
    // host's meshes.
    return clEnqueueWriteBuffer(MOpenCLInfo::getMayaDefaultOpenCLCommandQueue(), buffer.memory.get(), CL_TRUE, offset,
                                bytes, data, 0, NULL, NULL) == CL_SUCCESS;
}

// Even with no bytes to send, reserve leaves a valid buffer behind, so the kernel argument that
// names it can still be set.
bool lidMorphGPU::upload(DeviceBuffer& buffer, const void* data, size_t bytes) {
    return reserve(buffer, bytes) && write(buffer, 0, data, bytes);
}

// Relies on layOut having filled m_meshPoints and m_memberPlaces for the current members.
bool lidMorphGPU::uploadMeshes() {
    // The full size is reserved before the first mesh is written, because growing the buffer later
    // would lose the meshes already in it.
    if (!reserve(m_meshBuffer, 3 * sizeof(float) * m_meshPoints)) {
        return false;
    }
    // Each mesh straight from the host's points to its place, without a copy in between.
    for (std::size_t m = 0; m < m_work.members.size(); ++m) {
        const MemberBlendInput& member = m_work.members[m];
        // Places count points of three floats, so a start of 100 becomes byte offset 3 * 4 * 100 =
        // 1200.
        const int* place = &m_memberPlaces[kMemberInts * m];
        if (!write(m_meshBuffer, 3 * sizeof(float) * static_cast<size_t>(place[0]), member.target.xyz,
                   3 * sizeof(float) * static_cast<size_t>(place[1]))) {
            return false;
        }
        // Without an opposite mesh the member has only its target's points in the buffer.
        if (member.hasOpposite && !write(m_meshBuffer, 3 * sizeof(float) * static_cast<size_t>(place[2]),
                                         member.opposite.xyz, 3 * sizeof(float) * static_cast<size_t>(place[3]))) {
            return false;
        }
    }
    return true;
}

// Flattens m_work into the number and place arrays the kernel reads, so both gathering calls must
// come first. For a first member with a target and an opposite of 100 points each, and a second
// with only a target of 80, the places begin 0, 100, 100, 100 and 200, 80, 200, 0, and
// m_meshPoints ends at 280.
void lidMorphGPU::layOut() {
    m_memberNumbers.clear();
    m_memberPlaces.clear();
    m_meshPoints = 0;
    for (std::size_t m = 0; m < m_work.members.size(); ++m) {
        const MemberBlendInput& member = m_work.members[m];
        const BlendFrame& f = member.frame;
        // The order of these appends is the layout the kernel indexes; a change here needs the
        // same change there.
        appendMatrix(m_memberNumbers, f.F);
        appendMatrix(m_memberNumbers, f.Finv);
        m_memberNumbers.push_back(f.blend);
        m_memberNumbers.push_back(f.twist);
        m_memberNumbers.insert(m_memberNumbers.end(), f.curveX, f.curveX + 9);
        m_memberNumbers.insert(m_memberNumbers.end(), f.curveY, f.curveY + 9);
        m_memberNumbers.insert(m_memberNumbers.end(), f.curveZ, f.curveZ + 9);
        m_memberNumbers.push_back(f.A);
        m_memberNumbers.push_back(f.M);
        // The values above add up to 16 + 16 + 2 + 27 + 2 = 63; zeros fill the member up to 70, so
        // that member m begins at 70 * m.
        m_memberNumbers.resize(kMemberStride * (m + 1), 0.0);

        const int targetStart = static_cast<int>(m_meshPoints);
        m_meshPoints += static_cast<size_t>(member.target.count);
        // A member without an opposite points back at its own target, so the start is still inside
        // the buffer while the count is 0.
        int oppositeStart = targetStart;
        if (member.hasOpposite) {
            oppositeStart = static_cast<int>(m_meshPoints);
            m_meshPoints += static_cast<size_t>(member.opposite.count);
        }
        const int flags = (member.hasOpposite ? kHasOpposite : 0) | (f.curveXZero ? kCurveXZero : 0) |
                          (f.curveYZero ? kCurveYZero : 0) | (f.curveZZero ? kCurveZZero : 0);
        m_memberPlaces.push_back(targetStart);
        m_memberPlaces.push_back(member.target.count);
        m_memberPlaces.push_back(oppositeStart);
        m_memberPlaces.push_back(member.hasOpposite ? member.opposite.count : 0);
        m_memberPlaces.push_back(flags);
    }
    m_bulgeNumbers.clear();
    m_bulgePlaces.clear();
    for (std::size_t b = 0; b < m_work.bulges.size(); ++b) {
        const BulgeInput& bulge = m_work.bulges[b];
        appendMatrix(m_bulgeNumbers, bulge.frame.K);
        appendMatrix(m_bulgeNumbers, bulge.frame.Kinv);
        m_bulgeNumbers.push_back(bulge.frame.strength);
        m_bulgeNumbers.push_back(bulge.frame.radius);
        m_bulgeNumbers.push_back(bulge.frame.outsideBelow);
        // Bulges and their weight starts are pushed together by gatherBulges, so one index serves
        // both. A bulge without weights may have a start at the very end of the buffer, so 0 is
        // stored in its place.
        m_bulgePlaces.push_back(bulge.weightCount > 0 ? static_cast<int>(m_work.bulgeWeightStarts[b]) : 0);
        m_bulgePlaces.push_back(bulge.weightCount);
    }
}

// Works in four stages: refuse what the GPU cannot take, gather through the node, upload, then
// enqueue a copy followed by the kernel. Any failure returns before outputData is touched. A
// pass-through differs from a failure: it says that the input is already the result.
MPxGPUDeformer::DeformerStatus lidMorphGPU::evaluate(MDataBlock& block, const MEvaluationNode& evaluationNode,
                                                     const MPlug& outputPlug, const MPlugArray& inputPlugs,
                                                     const MGPUDeformerData& inputData, MGPUDeformerData& outputData) {
    // One geometry per evaluation, the one the output plug names.
    if (inputPlugs.length() != 1) {
        return kDeformerFailure;
    }
    // Selects the same geometry throughout: its input element, its vertex ids and its painted
    // weights.
    const unsigned int multiIndex = outputPlug.logicalIndex();
    const MGPUDeformerBuffer positions = inputData.getBuffer(sPositionsName(), inputPlugs[0]);
    // The copy and the kernel both take positions as tightly packed triples of floats, so any
    // other element size is turned down.
    if (!positions.isValid() || positions.elementSizeInBytes() != 3 * sizeof(float)) {
        return kDeformerFailure;
    }

    // The CPU pass's early return: the geometry leaves as it came.
    const double envelopeValue = static_cast<double>(block.inputValue(lidMorph::envelope).asFloat());
    // gatherMembers walks this handle from wherever it stands, so nothing in between may advance
    // it; cpuOnlyReason opens its own.
    MArrayDataHandle targets = block.inputArrayValue(lidMorph::inputTarget);
    const unsigned int elementCount = targets.elementCount();
    // A geometry without points, too: nothing to deform (and no empty copy to enqueue).
    if (envelopeValue == 0.0 || elementCount == 0 || positions.elementCount() == 0) {
        return kDeformerPassThrough;
    }
    // The values may have changed since validation without a conditional attribute changing
    // (a new target element): what would measure goes back to the CPU.
    if (cpuOnlyReason(block) != NULL) {
        return kDeformerFailure;
    }
    MObject nodeObject = evaluationNode.dependencyNode();
    MFnDependencyNode nodeFn(nodeObject);
    // The gathering methods belong to the node object itself, so its instance is needed, not just
    // its data block.
    lidMorph* node = dynamic_cast<lidMorph*>(nodeFn.userNode());
    if (node == NULL) {
        return kDeformerFailure;
    }

    // The visited vertices and the world matrix, from the deformer's input as the CPU pass gets them.
    MArrayDataHandle inputs = block.inputArrayValue(MPxDeformerNode::input);
    if (!inputs.jumpToElement(multiIndex)) {
        return kDeformerFailure;
    }
    MDataHandle inputElement = inputs.inputValue();
    MDataHandle geometry = inputElement.child(MPxDeformerNode::inputGeom);
    const int groupId = inputElement.child(MPxDeformerNode::groupId).asInt();
    MObject geometryData = geometry.data();
    MFnGeometryData geometryFn(geometryData);
    MMatrix world;
    geometryFn.getMatrix(world);
    // The gathering multiplies each frame by this inverse, which brings the frames into the
    // geometry's own space, where the positions are.
    const MMatrix inverseWorld = world.inverse();
    // The iterator tells which vertices are visited; their positions come from the device buffer.
    // A negative group id is read as 0 before the conversion to unsigned, which would turn it into
    // a huge number.
    MItGeometry iter(geometry, static_cast<unsigned int>(groupId < 0 ? 0 : groupId), true);
    const unsigned int count = static_cast<unsigned int>(iter.count());
    // One more than the largest visited id: with ids up to 7 it is 8.
    const int idBound = readIterationIds(block, multiIndex, iter, count, m_work.ids, m_work.listedIds) + 1;
    // The ids index the positions buffer on the device, so the buffer must have at least idBound
    // elements or the kernel would reach past its end.
    if (idBound > static_cast<int>(positions.elementCount())) {
        return kDeformerFailure;
    }

    // The node's own reading: with nothing to measure, it writes nothing.
    const short mode = node->gatherMembers(m_work, m_work.knots, block, targets, elementCount, inverseWorld,
                                           kModeStored, activeLaneKernels());
    // A second guard behind cpuOnlyReason: a result that asked for a measurement belongs to the
    // CPU pass, which also stores the new mode.
    if (mode == kModeRequested) {
        return kDeformerFailure;
    }
    MArrayDataHandle strengths = block.inputArrayValue(lidMorph::bulgeDisplacement);
    MArrayDataHandle radii = block.inputArrayValue(lidMorph::bulgeRadius);
    // The envelope is multiplied into each bulge's strength here, as in the CPU pass.
    node->gatherBulges(m_work, block, elementCount, strengths, radii, envelopeValue, inverseWorld, idBound);
    // The node's kept map: read again only where the host said the weights changed.
    const PaintedWeights::Use paintedMap(node->m_paintedWeights, block, multiIndex, idBound, count);
    // A null map means that the geometry has no painted weights to apply; the kernel is told so by
    // a count of 0.
    const bool painted = paintedMap.byId() != NULL;
    // Must come after both gathering calls and before the comparison of places below.
    layOut();
    // The target and opposite meshes stay on the device while they are the meshes that went up
    // and the members lie as they did: a rig animates its matrices and values, not its targets.
    // Both are asked every time, so that the next evaluation compares with this one.
    const bool targetsModified = hasAttributeBeenModified(evaluationNode, lidMorph::inputMesh);
    const bool oppositesModified = hasAttributeBeenModified(evaluationNode, lidMorph::inputOppositeMesh);
    // Comparing places catches a changed point count, an opposite mesh that came or went, and a
    // member added or removed. Flags are part of the places, so a curve turning to or from zero
    // also sends the meshes again.
    const bool meshesChanged =
        !m_meshesOnDevice || m_memberPlaces != m_uploadedPlaces || targetsModified || oppositesModified;

    // Built once for each deformer object and kept until terminate, so only the first evaluation
    // pays for compiling it.
    if (m_kernel.isNull()) {
        m_kernel = MOpenCLInfo::getOpenCLKernelFromString(kLidMorphKernelSource, "lidMorph", kKernelName);
        if (m_kernel.isNull()) {
            return kDeformerFailure;
        }
    }
    // The chain stops at the first upload that fails. Apart from the meshes, everything is sent on
    // every evaluation.
    const bool uploaded =
        upload(m_ids, count > 0 ? &m_work.ids[0] : NULL, count * sizeof(int)) &&
        upload(m_members, m_memberNumbers.empty() ? NULL : &m_memberNumbers[0], m_memberNumbers.size() * sizeof(double)) &&
        upload(m_memberInts, m_memberPlaces.empty() ? NULL : &m_memberPlaces[0], m_memberPlaces.size() * sizeof(int)) &&
        (!meshesChanged || uploadMeshes()) &&
        upload(m_bulges, m_bulgeNumbers.empty() ? NULL : &m_bulgeNumbers[0], m_bulgeNumbers.size() * sizeof(double)) &&
        upload(m_bulgeInts, m_bulgePlaces.empty() ? NULL : &m_bulgePlaces[0], m_bulgePlaces.size() * sizeof(int)) &&
        upload(m_bulgeWeights, m_work.bulgeWeights.empty() ? NULL : &m_work.bulgeWeights[0],
               m_work.bulgeWeights.size() * sizeof(float)) &&
        upload(m_painted, paintedMap.byId(), static_cast<std::size_t>(paintedMap.count()) * sizeof(float)) &&
        upload(m_table, node->falloffTable(), kFalloffSamples * sizeof(double));
    // Any failure clears the flag, even one in another buffer, because the mesh buffer may have
    // been left partly written. The next evaluation then sends all meshes again.
    m_meshesOnDevice = uploaded;
    if (!uploaded) {
        return kDeformerFailure;
    }
    // Recorded only after success, so that it describes what is really on the device.
    m_uploadedPlaces = m_memberPlaces;

    MGPUDeformerBuffer output = createOutputBuffer(positions);
    if (!output.isValid()) {
        return kDeformerFailure;
    }
    cl_command_queue queue = MOpenCLInfo::getMayaDefaultOpenCLCommandQueue();
    // The vertices the pass does not visit leave as they came: the output starts as the input.
    const MAutoCLEvent ready = positions.bufferReadyEvent();
    MAutoCLEvent copied;
    // The wait list and its count must agree, as OpenCL rejects a count of 0 with a list or the
    // reverse; hence the two matching tests of the ready event.
    cl_int status = clEnqueueCopyBuffer(queue, positions.buffer().get(), output.buffer().get(), 0, 0,
                                        3 * sizeof(float) * static_cast<size_t>(positions.elementCount()),
                                        ready.isNull() ? 0 : 1, ready.isNull() ? NULL : ready.getReadOnlyRef(),
                                        copied.getReferenceForAssignment());
    if (status != CL_SUCCESS) {
        return kDeformerFailure;
    }

    cl_kernel kernel = m_kernel.get();
    const cl_mem in = positions.buffer().get(), out = output.buffer().get();
    const cl_uint memberCount = static_cast<cl_uint>(m_work.members.size());
    const cl_uint bulgeCount = static_cast<cl_uint>(m_work.bulges.size());
    const cl_int paintedCount = painted ? static_cast<cl_int>(paintedMap.count()) : 0;
    // Copied into a variable of an OpenCL type because clSetKernelArg needs an address and a size
    // that matches the kernel's parameter exactly.
    const cl_uint vertexCount = count;
    const double step = node->falloffStep();
    cl_mem ids = m_ids.memory.get(), members = m_members.memory.get(), memberInts = m_memberInts.memory.get(),
           meshes = m_meshBuffer.memory.get(), bulges = m_bulges.memory.get(), bulgeInts = m_bulgeInts.memory.get(),
           bulgeWeights = m_bulgeWeights.memory.get(), paintedWeights = m_painted.memory.get(),
           table = m_table.memory.get();
    // Counts up with each call, so the calls below must stay in the order of the kernel's
    // parameters; a new parameter goes into the same position in both.
    cl_uint a = 0;
    status = clSetKernelArg(kernel, a++, sizeof in, &in);
    // CL_SUCCESS is 0, so or-ing the results keeps any error visible and a single test after the
    // last argument is enough.
    status |= clSetKernelArg(kernel, a++, sizeof out, &out);
    status |= clSetKernelArg(kernel, a++, sizeof ids, &ids);
    status |= clSetKernelArg(kernel, a++, sizeof vertexCount, &vertexCount);
    status |= clSetKernelArg(kernel, a++, sizeof members, &members);
    status |= clSetKernelArg(kernel, a++, sizeof memberInts, &memberInts);
    status |= clSetKernelArg(kernel, a++, sizeof memberCount, &memberCount);
    status |= clSetKernelArg(kernel, a++, sizeof meshes, &meshes);
    status |= clSetKernelArg(kernel, a++, sizeof bulges, &bulges);
    status |= clSetKernelArg(kernel, a++, sizeof bulgeInts, &bulgeInts);
    status |= clSetKernelArg(kernel, a++, sizeof bulgeCount, &bulgeCount);
    status |= clSetKernelArg(kernel, a++, sizeof bulgeWeights, &bulgeWeights);
    status |= clSetKernelArg(kernel, a++, sizeof paintedWeights, &paintedWeights);
    status |= clSetKernelArg(kernel, a++, sizeof paintedCount, &paintedCount);
    status |= clSetKernelArg(kernel, a++, sizeof table, &table);
    status |= clSetKernelArg(kernel, a++, sizeof step, &step);
    status |= clSetKernelArg(kernel, a++, sizeof envelopeValue, &envelopeValue);
    if (status != CL_SUCCESS) {
        return kDeformerFailure;
    }
    MAutoCLEvent done;
    // OpenCL versions before 2.1 reject a global size of 0, so a geometry whose visited set is
    // empty skips the kernel.
    if (count > 0) {
        const size_t globalSize = count;
        // Waits for the copy, which would otherwise be free to overwrite vertices the kernel has
        // already moved.
        status = clEnqueueNDRangeKernel(queue, kernel, 1, NULL, &globalSize, NULL, 1, copied.getReadOnlyRef(),
                                        done.getReferenceForAssignment());
        if (status != CL_SUCCESS) {
            return kDeformerFailure;
        }
    } else {
        // With no kernel run, the finished copy is the result, so its event stands in for the
        // kernel's.
        done = copied;
    }
    // Nothing here waits for the device: whoever reads the output has to wait on this event, so it
    // is attached before the buffer is handed over.
    output.setBufferReadyEvent(done);
    outputData.setBuffer(output);
    return kDeformerSuccess;
}
