// The plug-in module for the length of a command, and nodes that go before it does.
#pragma once

#include "Driver.h"

#include <filesystem>
#include <string>

namespace scene {

// The node type the command drives.
inline constexpr const char* kNodeType = "lidMorph";

// The plug-in module at `relative` (the build's own layout, which an install keeps) from `folder`.
std::string pluginPathFrom(const std::filesystem::path& folder, const std::string& relative);
// The running executable's folder (the current folder when the system will not say).
std::filesystem::path executableFolder();
// The folder of the shared object this library is linked into (the Python module); throws
// std::runtime_error when the system will not say.
std::filesystem::path sharedObjectFolder();

// The command's module: the one of this build, found relative to the running executable.
std::string defaultPluginPath();

// Loads the module by path (empty: the default) with the node's script output kept off
// stdout, and prints on stderr what the module showed while loading; throws
// std::runtime_error when the module will not load.
class LoadedModule {
public:
    explicit LoadedModule(const std::string& path);
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    const lidhost::driver::Module& module() const { return *m_module; }

private:
    lidhost::driver::Module* m_module = nullptr;
};

// A node deleted when it goes out of scope, so that its module can be unloaded.
class ScopedNode {
public:
    ScopedNode(const std::string& type, const std::string& name);
    ~ScopedNode();
    ScopedNode(const ScopedNode&) = delete;
    ScopedNode& operator=(const ScopedNode&) = delete;
    lidhost::driver::Node& get() { return m_node; }

private:
    lidhost::driver::Node m_node;
};

} // namespace scene
