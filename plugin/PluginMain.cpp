// The module's entry points: register the lidMorph deformer, and deregister it on unload. The
// host's thread pool is held from load to unload, so that no pass starts or stops it.
#include <maya/MFnPlugin.h>
#include <maya/MObject.h>
#include <maya/MPxNode.h>
#include <maya/MStatus.h>
#include <maya/MThreadPool.h>

#include "node/LidMorph.h"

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
    return MStatus::kSuccess;
}

PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj) {
    MFnPlugin plugin(obj);
    const MStatus status = plugin.deregisterNode(lidMorph::id);
    if (status) {
        releaseThreadPool();
    }
    return status;
}
