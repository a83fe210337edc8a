// The page's files, built into the command: the server answers from this table alone, so
// that nothing a request names is looked up on disk, and nothing is fetched at run time.
#pragma once

#include <string>
#include <vector>

namespace viewer {

struct PageFile {
    std::string name; // as the page asks for it, after the token: "index.html", "three.module.js"
    std::string type; // its Content-Type
    std::string bytes;
};

std::vector<PageFile> pageFiles();

// The orbit controls import three.js by its package name, which only a bundler or an import
// map resolves; the page allows no inline script for an import map, so the name becomes the
// file's path here, once, when the table is made.
std::vector<PageFile> pageFixups(std::vector<PageFile> files);

} // namespace viewer
