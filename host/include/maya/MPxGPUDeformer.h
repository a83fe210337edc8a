// The GPU override of a deformer (OpenMayaAnim, 2016 and later): the deformer evaluator runs a
// deformer node of the type it is registered for (MGPUDeformerRegistry) through it, on OpenCL
// buffers that stay on the device from one deformer of a mesh's chain to the next.
// Current generation (2022) signatures; the raw-buffer evaluate of 2016 and the plug-less one of
// 2018-2021 are deprecated there and not offered. Current generation only.
#ifndef LIDHOST_MAYA_MPXGPUDEFORMER_H
#define LIDHOST_MAYA_MPXGPUDEFORMER_H

#include <maya/MApiNamespace.h>

#include <clew/clew_cl.h>

#include <maya/MTypes.h>
#include <maya/MDataBlock.h>
#include <maya/MEvaluationNode.h>
#include <maya/MObject.h>
#include <maya/MOpenCLAutoPtr.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MUniqueString.h>

OPENMAYA_MAJOR_NAMESPACE_OPEN

// One named buffer of a geometry on the device (2018; the plug 2022): elementCount elements of
// elementSizeInBytes, in an OpenCL buffer of capacityInBytes, ready once its event completes (a
// null event: ready now). The buffer is not owned by the data that holds it.
class LIDHOST_API MGPUDeformerBuffer {
public:
    MGPUDeformerBuffer(const MPlug& plug, const MUniqueString& name, bool readOnly, unsigned int elementSizeInBytes,
                       unsigned int elementCount, unsigned int capacityInBytes, const MAutoCLMem& buffer,
                       const MAutoCLEvent& event);
    // Not valid: no buffer.
    MGPUDeformerBuffer();
    ~MGPUDeformerBuffer();

    bool isValid() const;
    // Each of these only on a valid buffer.
    const MUniqueString name() const;
    const MPlug plug() const;
    bool isReadOnly() const;
    unsigned int elementSizeInBytes() const;
    unsigned int elementCount() const;
    const MAutoCLMem buffer() const;
    const MAutoCLEvent bufferReadyEvent() const;
    void setBufferReadyEvent(const MAutoCLEvent& event);
    // Lets go of the buffer and the event; the buffer is no longer valid.
    void destroy();

private:
    MPlug m_plug;
    MUniqueString m_name;
    bool m_valid, m_readOnly;
    unsigned int m_elementSize, m_elementCount, m_capacity;
    MAutoCLMem m_buffer;
    MAutoCLEvent m_event;
};

// A geometry's buffers on the device by name (2018; by name and plug 2022). Made by the host.
class LIDHOST_API MGPUDeformerData {
public:
    explicit MGPUDeformerData(void* impl);
    MGPUDeformerData(const MGPUDeformerData& other);
    virtual ~MGPUDeformerData();

    // Replaces a buffer of the same name (and plug).
    virtual void setBuffer(const MGPUDeformerBuffer& buffer);
    // Not valid where there is none.
    virtual MGPUDeformerBuffer getBuffer(const MUniqueString& name) const;
    virtual MGPUDeformerBuffer getBuffer(const MUniqueString& name, const MPlug& plug) const;

private:
    MGPUDeformerData& operator=(const MGPUDeformerData&);
    void* m_impl;
};

class LIDHOST_API MPxGPUDeformer {
public:
    // What one evaluate did (kDeformerRetryMainThread 2019, kDeformerPassThrough 2020):
    // done; failed, so that the node goes back to its CPU deform; to be evaluated again on the
    // main thread; or nothing to do, the output being the input.
    enum DeformerStatus { kDeformerSuccess = 0, kDeformerFailure, kDeformerRetryMainThread, kDeformerPassThrough };

    MPxGPUDeformer();
    virtual ~MPxGPUDeformer();

    // One deformation (2022 form): the node's values through its data block, the geometry's
    // buffers for each of the input plugs in inputData, the results set into outputData.
    virtual DeformerStatus evaluate(MDataBlock& block, const MEvaluationNode& evaluationNode, const MPlug& outputPlug,
                                    const MPlugArray& inputPlugs, const MGPUDeformerData& inputData,
                                    MGPUDeformerData& outputData);
    // Called before the override is deleted: let go of every device resource here.
    virtual void terminate();

    // A new writable buffer like inputBuffer (name, plug, element size and count) for the output.
    MGPUDeformerBuffer createOutputBuffer(const MGPUDeformerBuffer& inputBuffer);

    // Whether the node's attribute changed since this override's last evaluate (2016).
    static bool hasAttributeBeenModified(const MEvaluationNode& evaluationNode, const MObject& attribute);

    // The names of the geometry's buffers (2018): positions as three floats per vertex in object
    // space; the geometry's matrix and its inverse as sixteen floats.
    static MUniqueString sPositionsName();
    static MUniqueString sGeometryMatrixName();
    static MUniqueString sInverseGeometryMatrixName();

private:
    MPxGPUDeformer(const MPxGPUDeformer&);
    MPxGPUDeformer& operator=(const MPxGPUDeformer&);
};

OPENMAYA_NAMESPACE_CLOSE

#endif
