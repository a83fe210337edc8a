// The module's entry points: register the lidMorph deformer and its measuring command, and
// deregister them on unload. The host's thread pool is held from load to unload, so that no
// pass starts or stops it.
#include <maya/MFnPlugin.h>
#include <maya/MObject.h>
#include <maya/MPxNode.h>
#include <maya/MStatus.h>
#include <maya/MThreadPool.h>

#include "node/LidMorph.h"
#include "node/LidMorphMeasure.h"
#ifdef LIDMORPH_GPU_OVERRIDE
#include "node/LidMorphGPU.h"
#endif

namespace {

// Whether this module holds a reference on the pool: a host that refuses it gets serial passes.
bool g_holdsThreadPool = false;

void releaseThreadPool() {
    if (g_holdsThreadPool) {
        MThreadPool::release();
        g_holdsThreadPool = false;
    }
}

} // namespace

PLUGIN_EXPORT MStatus initializePlugin(MObject obj) {
    MFnPlugin plugin(obj, "lidMorph developers <lidmorph@example.org>", "3.0.0", "Any");
    lidMorph::selectVectorPath();
    const MStatus status =
        plugin.registerNode("lidMorph", lidMorph::id, lidMorph::creator, lidMorph::initialize, MPxNode::kDeformerNode);
    if (!status) {
        return status;
    }
    g_holdsThreadPool = MThreadPool::init() == MStatus::kSuccess;
    // A load that fails from here on leaves nothing behind: no command, no node type, no pool.
    const MStatus command =
        plugin.registerCommand(lidMorphMeasure::kName, lidMorphMeasure::creator, lidMorphMeasure::newSyntax);
    if (!command) {
        releaseThreadPool();
        plugin.deregisterNode(lidMorph::id);
        return command;
    }
#ifdef LIDMORPH_GPU_OVERRIDE
    // The deformer evaluator's override: the node keeps its CPU pass whatever becomes of it.
    const MStatus gpu = lidMorphGPU::registerOverride();
    if (!gpu) {
        plugin.deregisterCommand(lidMorphMeasure::kName);
        releaseThreadPool();
        plugin.deregisterNode(lidMorph::id);
        return gpu;
    }
#endif
    return MStatus::kSuccess;
}

PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj) {
    MFnPlugin plugin(obj);
#ifdef LIDMORPH_GPU_OVERRIDE
    lidMorphGPU::deregisterOverride();
#endif
    plugin.deregisterCommand(lidMorphMeasure::kName);
    const MStatus status = plugin.deregisterNode(lidMorph::id);
    if (status) {
        releaseThreadPool();
    }
    return status;
}
