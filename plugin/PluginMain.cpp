// The module's entry points: register the lidMorph deformer, and deregister it on unload.
#include <maya/MFnPlugin.h>
#include <maya/MObject.h>
#include <maya/MPxNode.h>
#include <maya/MStatus.h>

#include "node/LidMorph.h"

PLUGIN_EXPORT MStatus initializePlugin(MObject obj) {
    MFnPlugin plugin(obj, "lidMorph developers <lidmorph@example.org>", "3.0.0", "Any");
    lidMorph::selectVectorPath();
    return plugin.registerNode("lidMorph", lidMorph::id, lidMorph::creator, lidMorph::initialize,
                               MPxNode::kDeformerNode);
}

PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj) {
    MFnPlugin plugin(obj);
    return plugin.deregisterNode(lidMorph::id);
}
