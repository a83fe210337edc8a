#include "python/LoadedModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>

namespace lidmorph_python {

namespace driver = lidhost::driver;
namespace fs = std::filesystem;

namespace {

driver::Module* g_module = nullptr;
std::vector<std::string> g_stashedMessages;

} // namespace

std::string defaultPluginPath() {
    Dl_info self{};
    if (!dladdr(reinterpret_cast<void*>(&defaultPluginPath), &self) || !self.dli_fname) {
        throw std::runtime_error("cannot tell where the lidmorph module lives; give load() a path");
    }
    const fs::path folder = fs::absolute(self.dli_fname).parent_path();
    return (folder / LIDMORPH_DEFAULT_PLUGIN).lexically_normal().string();
}

const driver::Module& loadPlugin(const std::optional<std::string>& path) {
    const std::string wanted = path ? *path : defaultPluginPath();
    std::error_code ignored;
    const std::string absolute = fs::absolute(wanted, ignored).lexically_normal().string();
    if (g_module && g_module->path() == absolute) return *g_module;
    try {
        if (g_module) {
            driver::unloadModule(g_module);
            g_module = nullptr;
        }
        // The nodes' messages are for messages(), not for the interpreter's stdout.
        driver::setMessageEcho(false);
        g_module = driver::loadModule(wanted);
    } catch (const driver::Error& e) {
        throw std::runtime_error(e.what());
    }
    return *g_module;
}

const driver::Module& loadedPlugin() { return g_module ? *g_module : loadPlugin(std::nullopt); }

std::vector<std::string> takeMessages() {
    std::vector<std::string> messages;
    messages.swap(g_stashedMessages);
    for (std::string& message : driver::takeMessages()) messages.push_back(std::move(message));
    return messages;
}

void stashMessages() {
    for (std::string& message : driver::takeMessages()) g_stashedMessages.push_back(std::move(message));
}

} // namespace lidmorph_python
