// Loading plug-in modules the way the application does on Linux.
#include "Driver.h"
#include "Model.h"
#include "Printable.h"

#include <dlfcn.h>

#include <filesystem>

namespace lidhost::driver {

namespace {
// The entry points have C++ linkage: these are their mangled names for MStatus f(MObject), the
// parameter's type in the namespace of the generation this host is (none before 2018), so a
// module built for the other generation is refused as the application refuses it.
#if LIDHOST_GENERATION >= 2018
constexpr const char* kInitializeSymbol = "_Z16initializePluginN8Autodesk4Maya16OpenMaya202200007MObjectE";
constexpr const char* kUninitializeSymbol = "_Z18uninitializePluginN8Autodesk4Maya16OpenMaya202200007MObjectE";
#else
constexpr const char* kInitializeSymbol = "_Z16initializePlugin7MObject";
constexpr const char* kUninitializeSymbol = "_Z18uninitializePlugin7MObject";
#endif
using EntryPoint = MStatus (*)(MObject);

// dlerror clears the message it returns, so this must be called once, directly after the call that
// failed.
std::string dlerrorText() {
    const char* text = dlerror();
    return text ? text : "unknown error";
}

// Cuts at the first dot after the last slash: /a/b/skin.v2.so gives skin. Without a slash, npos +
// 1 wraps to 0 and the whole string is searched.
std::string baseName(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
} // namespace

int hostGeneration() { return LIDHOST_GENERATION; }

Module::~Module() = default;
const std::string& Module::path() const { return m_plugin->path; }
const std::string& Module::apiVersion() const { return m_plugin->apiVersion; }

Module* loadModule(const std::string& given) {
    // A module is a file: a bare name means the file in the current folder, never a library
    // found on the loader's search path.
    std::error_code ignored;
    const std::string path =
        given.empty() ? given : std::filesystem::absolute(given, ignored).lexically_normal().string();
    dlerror();
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // The loader's reason starts with the path again: both as excerpts, however long it is.
        std::string reason = dlerrorText();
        if (!path.empty() && reason.compare(0, path.size(), path) == 0)
            reason = printable(path, kPathLimit) + reason.substr(path.size());
        throw Error("cannot load module " + printable(given, kPathLimit) + ": " + printable(reason, 2 * kPathLimit));
    }
    const char* version = static_cast<const char*>(dlsym(library, "MApiVersion"));
    auto initialize = reinterpret_cast<EntryPoint>(dlsym(library, kInitializeSymbol));
    auto uninitialize = reinterpret_cast<EntryPoint>(dlsym(library, kUninitializeSymbol));
    if (!version || !initialize || !uninitialize) {
        dlclose(library);
        throw Error("module " + printable(path, kPathLimit) +
                    " does not export MApiVersion, initializePlugin(MObject) and "
                    "uninitializePlugin(MObject) as a host of API " +
                    std::to_string(MAYA_API_VERSION) + " looks them up");
    }
    Ref<Plugin> plugin(new Plugin());
    plugin->path = path;
    plugin->name = baseName(path);
    plugin->apiVersion = version;
    plugin->library = library;

    const MStatus status = initialize(ObjectAccess::make(plugin.get()));
    if (!status) {
        // What it registered before failing goes with it.
        Registry& registry = Registry::instance();
        for (const Ref<NodeType>& type : plugin->types) {
            for (std::size_t r = 0; r < registry.types.size(); ++r) {
                if (registry.types[r].get() == type.get()) {
                    registry.types.erase(registry.types.begin() + static_cast<long>(r));
                    break;
                }
            }
        }
        plugin->types.clear();
        for (const std::string& name : plugin->commands) {
            for (std::size_t c = 0; c < registry.commands.size(); ++c) {
                if (registry.commands[c]->name == name && registry.commands[c]->plugin == plugin.get()) {
                    registry.commands.erase(registry.commands.begin() + static_cast<long>(c));
                    break;
                }
            }
        }
        plugin->commands.clear();
        dlclose(library);
        throw Error("initializePlugin of " + printable(path, kPathLimit) + " failed: " + status.errorString().asChar());
    }
    Module* module = new Module();
    module->m_plugin = plugin.get();
    plugin->retain(); // the module keeps it
    return module;
}

void unloadModule(Module* module) {
    if (!module) return;
    Plugin* plugin = module->m_plugin;
    for (const Ref<NodeType>& type : plugin->types) {
        // A live node's user object runs code from the library, so the unload is refused before
        // anything has changed.
        if (type->liveNodes > 0) {
            throw Error("cannot unload " + plugin->path + ": " + std::to_string(type->liveNodes) + " node(s) of type " +
                        type->name + " exist");
        }
    }
    // Queued commands are the module's code: they go before it does.
    flushUndoQueue();
    auto uninitialize = reinterpret_cast<EntryPoint>(dlsym(plugin->library, kUninitializeSymbol));
    const MStatus status = uninitialize(ObjectAccess::make(plugin));
    if (!status) {
        throw Error("uninitializePlugin of " + plugin->path + " failed: " + status.errorString().asChar());
    }
    if (!plugin->types.empty() || !plugin->commands.empty()) {
        throw Error("uninitializePlugin of " + plugin->path + " left node types or commands registered");
    }
    // The handle is copied out first, since release may destroy the record that holds it. dlclose
    // comes last, when the module's cleanup code has run.
    void* library = plugin->library;
    plugin->library = nullptr;
    plugin->release();
    delete module;
    dlclose(library);
}

} // namespace lidhost::driver
