/*
 * Rewrites one import inside a table of files held in memory and hands the table back, other
 * entries unchanged.
 */
#include "viewer/PageFiles.h"

#include <stdexcept>

namespace viewer {

std::vector<PageFile> pageFixups(std::vector<PageFile> files) {
    for (PageFile& file : files) {
        if (file.name != "OrbitControls.js") continue;
        const std::string from = "from 'three'", to = "from './three.module.js'";
        // Matches exact text, single quotes included; only the first occurrence is rewritten
        // below.
        const std::size_t at = file.bytes.find(from);
        if (at == std::string::npos) throw std::runtime_error("the page's OrbitControls.js does not import three");
        file.bytes.replace(at, from.size(), to);
    }
    return files;
}

} // namespace viewer
