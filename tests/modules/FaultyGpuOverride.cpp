// A deformer whose GPU override does, by the value of its `fault` attribute, one thing an
// override must not (or, at 0, its job): what the stand-in's evaluator has to catch.
#include <maya/MDataBlock.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnPlugin.h>
#include <maya/MGlobal.h>
#include <maya/MGPUDeformerRegistry.h>
#include <maya/MItGeometry.h>
#include <maya/MOpenCLInfo.h>
#include <maya/MPlug.h>
#include <maya/MPxDeformerNode.h>
#include <maya/MPxGPUDeformer.h>
#include <maya/MTypeId.h>

namespace {

// Registers a deformer together with an OpenCL override, and lets one integer attribute choose how
// the override behaves. The host first asks FaultyInfo whether the node's values are acceptable,
// and a FaultyOverride it creates then reads the same attribute in evaluate and branches on it.
// The enumerators count up from 0 and are the very numbers set on the attribute, so moving one
// changes what a test's number means.
enum Fault {
    kNone,           // copies the positions through
    kNoOutput,       // reports success and sets nothing
    kShortOutput,    // one position short
    kWritesInput,    // sets its own fault attribute during evaluate
    kRetries,        // asks for the main thread
    kFails,          // fails: the CPU deform runs
    kInputAsOutput,  // hands the read-only input back
    kRefusesValues,  // validation refuses the values
};

// The CPU deform moves nothing, so falling back to it gives the same positions as a plain GPU
// copy.
class FaultyDeformer : public MPxDeformerNode {
public:
    static void* creator() { return new FaultyDeformer(); }
    static MStatus initialize() {
        MFnNumericAttribute numeric;
        fault = numeric.create("fault", "ft", MFnNumericData::kInt, 0.0);
        addAttribute(fault);
        // Ties the output to the attribute, so that choosing another fault makes the geometry
        // evaluate again.
        attributeAffects(fault, outputGeom);
        return MStatus::kSuccess;
    }
    MStatus deform(MDataBlock&, MItGeometry&, const MMatrix&, unsigned int) override { return MStatus::kSuccess; }
    static MTypeId id;
    static MObject fault;
};
MTypeId FaultyDeformer::id(0x7F031);
MObject FaultyDeformer::fault;

// Says when it is made and terminated, so that a test can follow its life in the script output.
class FaultyOverride : public MPxGPUDeformer {
public:
    FaultyOverride() { MGlobal::displayInfo("faulty: made"); }
    void terminate() override { MGlobal::displayInfo("faulty: terminated"); }
    // Cases that return inside the switch leave before an output buffer is made. The others,
    // including any number without a case, go on to the copy: kShortOutput spoils its result only
    // at the end, and kWritesInput delivers a full one.
    DeformerStatus evaluate(MDataBlock& block, const MEvaluationNode& evaluationNode, const MPlug&,
                            const MPlugArray& inputPlugs, const MGPUDeformerData& inputData,
                            MGPUDeformerData& outputData) override {
        const int fault = block.inputValue(FaultyDeformer::fault).asInt();
        const MGPUDeformerBuffer in = inputData.getBuffer(sPositionsName(), inputPlugs[0]);
        switch (fault) {
        case kNoOutput:
            return kDeformerSuccess;
        case kWritesInput:
            // Writes back the 3 the attribute already holds: the act of setting it is the fault,
            // not a changed value.
            MPlug(evaluationNode.dependencyNode(), FaultyDeformer::fault).setValue(kWritesInput);
            break;
        case kRetries:
            return kDeformerRetryMainThread;
        case kFails:
            return kDeformerFailure;
        case kInputAsOutput:
            outputData.setBuffer(in);
            return kDeformerSuccess;
        default:
            break;
        }
        MGPUDeformerBuffer out = createOutputBuffer(in);
        // Positions are three packed floats, so 10 elements make 120 bytes.
        const size_t bytes = 3 * sizeof(float) * in.elementCount();
        MAutoCLEvent copied;
        // The copy is only queued here and may still be running when evaluate returns; its event,
        // set on the output below, tells later work when the data is ready.
        clEnqueueCopyBuffer(MOpenCLInfo::getMayaDefaultOpenCLCommandQueue(), in.buffer().get(), out.buffer().get(), 0,
                            0, bytes, 0, NULL, copied.getReferenceForAssignment());
        out.setBufferReadyEvent(copied);
        if (fault == kShortOutput) {
            // Wraps the same OpenCL memory in a new description: for 10 positions the count says 9
            // while the byte size stays 120. The event is passed again because this object
            // replaces the one that carried it.
            out = MGPUDeformerBuffer(out.plug(), out.name(), false, out.elementSizeInBytes(), in.elementCount() - 1,
                                     static_cast<unsigned int>(bytes), out.buffer(), copied);
        }
        outputData.setBuffer(out);
        return kDeformerSuccess;
    }
};

class FaultyInfo : public MGPUDeformerRegistrationInfo {
public:
    MPxGPUDeformer* createGPUDeformer() override { return new FaultyOverride(); }
    bool validateNodeInGraph(MDataBlock&, const MEvaluationNode&, const MPlug&, MStringArray*) override {
        return true;
    }
    bool validateNodeValues(MDataBlock& block, const MEvaluationNode&, const MPlug&, MStringArray* messages) override {
        // Accepts every value but 7, so the other faults get past validation and can show in
        // evaluate.
        if (block.inputValue(FaultyDeformer::fault).asInt() != kRefusesValues) return true;
        MOpenCLInfo::appendMessage(messages, "faulty: fault %d", static_cast<int>(kRefusesValues));
        return false;
    }
};
// The registry is given this object's address, so it has to live as long as the registration does.
FaultyInfo g_info;

} // namespace

PLUGIN_EXPORT MStatus initializePlugin(MObject obj) {
    MFnPlugin plugin(obj, "tests", "1.0", "Any");
    // Must come first: it runs initialize, which creates the fault attribute that the last call
    // here passes on.
    MStatus status = plugin.registerNode("faultyGpuDeformer", FaultyDeformer::id, FaultyDeformer::creator,
                                         FaultyDeformer::initialize, MPxNode::kDeformerNode);
    if (!status) return status;
    status = MGPUDeformerRegistry::registerGPUDeformerCreator("faultyGpuDeformer", "tests", &g_info);
    if (!status) return status;
    // Names fault as an attribute the validation depends on, so that a change to or from 7 gets
    // the values checked again.
    return MGPUDeformerRegistry::addConditionalAttribute("faultyGpuDeformer", "tests", FaultyDeformer::fault);
}

PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj) {
    MFnPlugin plugin(obj);
    // Undone in reverse, the override before its node type, with the same two names it was
    // registered under.
    MGPUDeformerRegistry::deregisterGPUDeformerCreator("faultyGpuDeformer", "tests");
    return plugin.deregisterNode(FaultyDeformer::id);
}
