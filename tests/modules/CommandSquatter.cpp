// A module that takes the lidMorph module's command name first, as another studio's plug-in
// might: loading the lidMorph module after it fails once the node type is registered.
#include <maya/MArgList.h>
#include <maya/MFnPlugin.h>
#include <maya/MObject.h>
#include <maya/MPxCommand.h>
#include <maya/MStatus.h>

namespace {

class Squatter : public MPxCommand {
public:
    MStatus doIt(const MArgList&) override { return MStatus::kSuccess; }
    static void* creator() { return new Squatter(); }
};

} // namespace

PLUGIN_EXPORT MStatus initializePlugin(MObject obj) {
    MFnPlugin plugin(obj, "tests", "1.0", "Any");
    return plugin.registerCommand("lidMorphMeasure", Squatter::creator);
}

PLUGIN_EXPORT MStatus uninitializePlugin(MObject obj) {
    MFnPlugin plugin(obj);
    return plugin.deregisterCommand("lidMorphMeasure");
}
