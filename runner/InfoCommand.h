// `lidmorph info`: what the loaded module registers, as the host application reports it.
#pragma once

#include <string>

namespace runner {

int infoCommand(const std::string& plugin, bool json);

} // namespace runner
