// The plug-in module this interpreter drives: one at a time, loaded by path as the host
// application loads it, and kept until the process ends (Python gives no reliable moment
// before its objects, nodes among them, are gone). Call these holding the driver lock.
#pragma once

#include "Driver.h"

#include <optional>
#include <string>
#include <vector>

namespace lidmorph_python {

// The module built beside this one (../plug-ins/lidMorph.so from the module's folder).
std::string defaultPluginPath();

// Loads `path` (none: the default). The module already loaded stays when it is the same
// file; another replaces it when no node of its types exists. Throws std::runtime_error.
const lidhost::driver::Module& loadPlugin(const std::optional<std::string>& path);

// The loaded module, loading the default one first when there is none.
const lidhost::driver::Module& loadedPlugin();

// What the nodes showed since the last call, in order, including what a scene run kept
// aside. `stashMessages` keeps what is pending aside before a scene run takes its own.
std::vector<std::string> takeMessages();
void stashMessages();
// Keeps what a played frame showed for messages().
void keepMessages(std::vector<std::string>&& messages);

} // namespace lidmorph_python
