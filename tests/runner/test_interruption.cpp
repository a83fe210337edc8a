// SIGINT and SIGTERM in the middle of a run: the command stops soon, says so in one line, ends
// with 128 + the signal's number and leaves the output path exactly as it was.
#include "Subprocess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

using namespace runner_tests;

namespace {

// A run long enough to be caught in the middle: two thousand frames of a mesh of a thousand
// points, one OBJ file each.
std::string longScene() {
    std::string obj;
    for (int v = 0; v < 1000; ++v) obj += "v " + std::to_string(v) + " 0.5 1\n";
    std::string frames;
    for (int f = 0; f < 2000; ++f) frames += f ? ", {}" : "{}";
    return obj + "\n" + frames;
}

// Every file and folder under `root`, with the contents of the files.
std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const std::string name = fs::relative(it->path(), root).string();
        found[name] = it->is_regular_file() ? readFile(it->path()) : std::string("(folder)");
    }
    return found;
}

// Waits until the run has staged a few frames; false when it never did.
bool waitForStagedFrames(const fs::path& out) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const std::string& name : entries(out)) {
            if (name.rfind(".lidmorph-", 0) == 0 && entries(out / name).size() >= 3) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

struct InterruptionCase {
    const char* name;
    int signal;
    int status;
    const char* says;
    bool outExists; // the output folder is there before the run, with files of its own
};

const InterruptionCase kCases[] = {
    {"TermIntoAnExistingFolder", SIGTERM, 143, "lidmorph: interrupted by SIGTERM", true},
    {"IntIntoAnExistingFolder", SIGINT, 130, "lidmorph: interrupted by SIGINT", true},
    {"TermIntoANewFolder", SIGTERM, 143, "lidmorph: interrupted by SIGTERM", false},
    {"IntIntoANewFolder", SIGINT, 130, "lidmorph: interrupted by SIGINT", false},
};

class Interruption : public testing::TestWithParam<InterruptionCase> {};

} // namespace

TEST_P(Interruption, StopsAndLeavesTheOutputPathAsItWas) {
    const InterruptionCase& c = GetParam();
    TempFolder folder;
    const std::string scene = longScene();
    const std::size_t split = scene.find("\n\n");
    folder.write("lid.obj", scene.substr(0, split + 1));
    folder.write("scene.json", R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": "lid.obj"}], "frames": [)" +
                                   scene.substr(split + 2) + "]}");
    // A new output folder two levels down: both levels are the run's to remove again.
    const fs::path out = c.outExists ? folder / "out" : folder / "new" / "out";
    if (c.outExists) {
        folder.write("out/report.json", "an earlier report\n");
        folder.write("out/geo0_frame0001.obj", "an earlier frame\n");
        fs::create_directories(out / "keep");
    }
    const std::map<std::string, std::string> before = tree(folder.path());

    ChildProcess child({LIDMORPH_RUNNER_PATH, "run", (folder / "scene.json").string(), "--out", out.string()});
    ASSERT_TRUE(waitForStagedFrames(out)) << "the run staged no frames";
    const auto sent = std::chrono::steady_clock::now();
    child.signal(c.signal);
    const ProcessResult result = child.wait();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();

    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.err.rfind(c.says, 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_LT(seconds, 30.0) << "a stop between two frames comes long before the run's end";
    EXPECT_EQ(tree(folder.path()), before) << "the output path is as it was: no staging folder, no new folder";
}

INSTANTIATE_TEST_SUITE_P(Signals, Interruption, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<InterruptionCase>& info) { return info.param.name; });
