#ifndef LIDMORPH_NODE_LIDMORPHGPU_H
#define LIDMORPH_NODE_LIDMORPHGPU_H

// The lidMorph node's GPU override, for the host's deformer evaluator: the whole pass in one
// OpenCL kernel on the node's values as the CPU pass reads them. A node whose pass would measure
// maxDisplacement (and so write its own inputs) is left to the CPU pass. Current kits only.

#include <maya/MDataBlock.h>
#include <maya/MEvaluationNode.h>
#include <maya/MGPUDeformerRegistry.h>
#include <maya/MOpenCLAutoPtr.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>
#include <maya/MPxGPUDeformer.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <vector>

#include "node/DeformScratch.h"

class lidMorphGPU : public MPxGPUDeformer {
public:
    lidMorphGPU();
    virtual ~lidMorphGPU() override;

    virtual DeformerStatus evaluate(MDataBlock& block, const MEvaluationNode& evaluationNode, const MPlug& outputPlug,
                                    const MPlugArray& inputPlugs, const MGPUDeformerData& inputData,
                                    MGPUDeformerData& outputData) override;
    virtual void terminate() override;

    // Registers the override for the lidMorph type, with its conditional attributes, and takes
    // it back; as the module loads and unloads.
    static MStatus registerOverride();
    static MStatus deregisterOverride();

    // Why this node's pass as its values stand must run on the CPU, or NULL: a pass that would
    // measure maxDisplacement writes the node's own inputs.
    static const char* cpuOnlyReason(MDataBlock& block);
    // Why the host's OpenCL device cannot run the kernel, or NULL.
    static const char* deviceReason();

private:
    // One device buffer of the pass's inputs, grown as needed and kept between evaluations.
    struct DeviceBuffer {
        MAutoCLMem memory;
        size_t capacity;
    };
    // Makes the buffer hold at least bytes (some even for none); false on failure.
    bool reserve(DeviceBuffer& buffer, size_t bytes);
    bool write(DeviceBuffer& buffer, size_t offset, const void* data, size_t bytes);
    // reserve, then write from the start.
    bool upload(DeviceBuffer& buffer, const void* data, size_t bytes);
    // Every member's target and opposite points at the places layOut gave them.
    bool uploadMeshes();
    // The pass's inputs laid out for the kernel from the node's gathering.
    void layOut();

    MAutoCLKernel m_kernel;
    DeformScratch m_work;
    std::vector<double> m_memberNumbers, m_bulgeNumbers;
    std::vector<int> m_memberPlaces, m_bulgePlaces;
    size_t m_meshPoints; // of every member's meshes, one after another on the device
    // The members' places when their meshes went up, and whether they are there.
    std::vector<int> m_uploadedPlaces;
    bool m_meshesOnDevice;
    DeviceBuffer m_ids, m_members, m_memberInts, m_meshBuffer, m_bulges, m_bulgeInts, m_bulgeWeights, m_painted,
        m_table;
};

#endif
