// The example scene in README.md must run as it stands: the block is taken from the file
// itself, so the page cannot drift from what the command accepts.
#include "Subprocess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <sstream>

using namespace runner_tests;

namespace {

// The ```json block right after the marker line; none when the marker or the block is missing.
std::optional<std::string> exampleBlock(const std::string& markdown, const std::string& marker) {
    std::istringstream in(markdown);
    std::string line;
    while (std::getline(in, line) && line != marker) {
    }
    if (!in || !std::getline(in, line) || line != "```json") return std::nullopt;
    std::string block;
    while (std::getline(in, line)) {
        if (line == "```") return block;
        block += line + '\n';
    }
    return std::nullopt; // never closed
}

} // namespace

TEST(Readme, ExampleSceneRuns) {
    const std::optional<std::string> scene =
        exampleBlock(readFile(fs::path(LIDMORPH_SOURCE_DIR) / "README.md"), "<!-- example: scene.json -->");
    ASSERT_TRUE(scene) << "README.md has no ```json block right after the line <!-- example: scene.json -->";

    TempFolder folder;
    folder.write("scene.json", *scene);
    const ProcessResult result = lidmorph({"run", "scene.json", "--out", "OUT"}, folder.path());
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::is_regular_file(folder / "OUT" / "report.json"));
}
