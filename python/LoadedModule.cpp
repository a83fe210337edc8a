#include "python/LoadedModule.h"

#include "python/PythonErrors.h"
#include "scene/Module.h"

#include <filesystem>
#include <stdexcept>

namespace lidmorph_python {

namespace driver = lidhost::driver;
namespace fs = std::filesystem;

namespace {

driver::Module* g_module = nullptr;
std::vector<std::string> g_stashedMessages;

} // namespace

std::string defaultPluginPath() { return scene::pluginPathFrom(scene::sharedObjectFolder(), LIDMORPH_DEFAULT_PLUGIN); }

const driver::Module& loadPlugin(const std::optional<std::string>& path) {
    const std::string wanted = path ? *path : defaultPluginPath();
    std::error_code ignored;
    const std::string absolute = fs::absolute(wanted, ignored).lexically_normal().string();
    if (g_module && g_module->path() == absolute) return *g_module;
    try {
        // A file that is not there says so, in the loader's words, before the loaded module is
        // given up (which nodes may refuse): dlopen fails on it and loads nothing.
        if (!fs::exists(absolute, ignored)) driver::unloadModule(driver::loadModule(wanted));
        if (g_module) {
            driver::unloadModule(g_module);
            g_module = nullptr;
        }
        // The nodes' messages are for messages(), not for the interpreter's stdout.
        driver::setMessageEcho(false);
        g_module = driver::loadModule(wanted);
    } catch (const driver::Error& e) {
        raiseDriverError(e, DriverWork::Host);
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

void keepMessages(std::vector<std::string>&& messages) {
    for (std::string& message : messages) g_stashedMessages.push_back(std::move(message));
}

void stashMessages() {
    for (std::string& message : driver::takeMessages()) g_stashedMessages.push_back(std::move(message));
}

} // namespace lidmorph_python
