// lidmorph view: the scene in a browser, evaluated by the plug-in as the page's values change.
#pragma once

#include <string>

namespace runner {

struct ViewOptions {
    std::string scene;
    std::string plugin;
    int port = 0; // 0: a free one
};

// Serves until SIGINT or SIGTERM, which end it with Interrupted.
int viewCommand(const ViewOptions& options);

} // namespace runner
