// SIGINT and SIGTERM in the middle of a run: the command stops soon, says so in one line, ends
// with 128 + the signal's number and leaves the output path exactly as it was.
#include "LongRun.h"
#include "Subprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using namespace runner_tests;

namespace {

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
    writeLongScene(folder);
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
