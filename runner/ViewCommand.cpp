#include "runner/ViewCommand.h"

#include "base/Errors.h"
#include "base/Interruption.h"
#include "scene/Module.h"
#include "runner/RunCommand.h"
#include "viewer/ViewServer.h"
#include "viewer/ViewSession.h"

#include <chrono>
#include <iostream>
#include <stdexcept>
#include <thread>

namespace runner {

int viewCommand(const ViewOptions& options) {
    base::noteInterruptions();
    scene::LoadedModule module(options.plugin);
    viewer::ViewSession session(options.scene);
    // As run warns, once at the start; the page shows them for the values it shows.
    const scene::Scene scene = loadScene(options.scene);
    for (const check::SceneWarning& warning : check::checkScene(scene)) {
        if (warning.silenced) continue;
        std::cerr << "lidmorph: warning: "
                  << lidhost::driver::printable(check::warningText(scene, warning), lidhost::driver::kNoLimit) << '\n';
    }
    viewer::ViewServer server(session, options.port);
    server.start();
    std::cout << "lidmorph view: " << lidhost::driver::printable(options.scene, lidhost::driver::kPathLimit) << " at "
              << server.address() << "\n  open it in a browser; Ctrl-C stops" << std::endl;
    // The server's threads only answer; this one waits for the signal that ends the command.
    while (server.running()) {
        try {
            base::stopIfInterrupted();
        } catch (const base::Interrupted&) {
            server.stop();
            throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("the server stopped serving 127.0.0.1:" + std::to_string(server.port()));
}

} // namespace runner
