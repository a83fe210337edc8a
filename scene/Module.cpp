/*
 * Finds the plug-in module on disk and ties the module and its nodes to C++ scopes. LoadedModule
 * and ScopedNode acquire in the constructor, where driver errors become std::runtime_error, and
 * release in the destructor. Declare a ScopedNode after the LoadedModule that its type comes from,
 * so that it is destroyed first.
 */
#include "scene/Module.h"

#include <dlfcn.h>

#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace scene {

namespace driver = lidhost::driver;
namespace fs = std::filesystem;

// The path is tidied as text, without looking at the disk: /a/bin with ../lib/x gives /a/lib/x. An
// absolute second path replaces the folder altogether.
std::string pluginPathFrom(const fs::path& folder, const std::string& relative) {
    return (folder / relative).lexically_normal().string();
}

fs::path executableFolder() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path() : self.parent_path();
}

fs::path sharedObjectFolder() {
    Dl_info self{};
    // dladdr names the binary that contains the given address, so this function's own address
    // leads to whichever shared object the code was linked into.
    if (!dladdr(reinterpret_cast<void*>(&sharedObjectFolder), &self) || !self.dli_fname) {
        throw std::runtime_error("cannot tell where the lidmorph module lives; give load() a path");
    }
    return fs::absolute(self.dli_fname).parent_path();
}

std::string defaultPluginPath() { return pluginPathFrom(executableFolder(), LIDMORPH_DEFAULT_PLUGIN); }

LoadedModule::LoadedModule(const std::string& path) {
    driver::setMessageEcho(false);
    try {
        m_module = driver::loadModule(path.empty() ? defaultPluginPath() : path);
    } catch (const driver::Error& e) {
        throw std::runtime_error(e.what());
    }
    // What the module said as it loaded (a vector path it could not take) belongs to no frame.
    for (const std::string& message : driver::takeMessages()) std::cerr << "lidmorph: " << message << '\n';
}

LoadedModule::~LoadedModule() {
    try {
        driver::unloadModule(m_module);
    } catch (const driver::Error&) {
        // Only at exit, with the work done; the process takes the module with it.
    }
}

ScopedNode::ScopedNode(const std::string& type, const std::string& name) {
    try {
        m_node = driver::createNode(type, name);
    } catch (const driver::Error& e) {
        throw std::runtime_error(e.what());
    }
}

ScopedNode::~ScopedNode() { driver::deleteNode(m_node); }

} // namespace scene
