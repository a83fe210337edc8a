// LIDMORPH_SIMD as a user sets it: every vector path the CPU runs gives the examples the same
// report, byte for byte, at every thread count; `info` names the path; a request the module
// cannot take falls back to the widest path with one warning.
#include "RunOutput.h"
#include "Subprocess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <vector>

using namespace runner_tests;

namespace {

// LIDMORPH_SIMD for the commands the test starts; unset again when it ends.
class SimdEnvironment {
public:
    // Runs also when an ASSERT leaves the test early. The variable belongs to the whole process,
    // so a value left behind would reach the commands of later tests.
    ~SimdEnvironment() { ::unsetenv("LIDMORPH_SIMD"); }
    void set(const std::string& value) const { ::setenv("LIDMORPH_SIMD", value.c_str(), 1); }
};

// Starts a new process on each call, so the answer follows the variable's present value. A request
// that cannot be met comes back as another name, which is how callers notice it.
std::string pathInUse() {
    const ProcessResult info = lidmorph({"info", "--json"});
    EXPECT_EQ(info.status, 0) << info.err;
    return nlohmann::json::parse(info.out).at("simd").get<std::string>();
}

const char* const kPaths[] = {"scalar", "sse2", "avx", "avx512"};

TEST(VectorPaths, EveryPathTheCpuRunsGivesTheExamplesTheSameReport) {
    SimdEnvironment simd;
    TempFolder folder;
    for (const char* example : {"inline", "demo"}) {
        const std::string scene = fs::path(LIDMORPH_SOURCE_DIR "/examples").append(example).append("scene.json");
        // Starts empty for each example; the first report fills it, and those of the other paths
        // and thread counts must equal it.
        std::string reference;
        int compared = 0;
        for (const char* path : kPaths) {
            simd.set(path);
            if (pathInUse() != path) {
                std::cout << "this CPU does not run the " << path << " path; not compared\n";
                continue;
            }
            for (const char* threads : {"1", "3", "0"}) {
                // Each combination writes to a folder of its own, so a report left by an earlier
                // run cannot be read by mistake.
                const fs::path out = folder / (std::string(example) + "-" + path + "-" + threads);
                const ProcessResult result =
                    lidmorph({"run", scene, "--out", out.string(), "--points", "--threads", threads});
                ASSERT_EQ(result.status, 0) << result.err;
                EXPECT_EQ(result.err.find("warning"), std::string::npos) << result.err;
                const std::string report = readFile(out / "report.json");
                if (reference.empty()) reference = report;
                EXPECT_EQ(report, reference) << example << ": " << path << ", " << threads << " threads";
                ++compared;
            }
        }
        // Two paths times three thread counts make 6; a CPU that runs all four paths reaches 12.
        // Without this bound, skipping every path would pass.
        EXPECT_GE(compared, 6) << "the scalar and the SSE2 path at least";
    }
}

TEST(VectorPaths, InfoNamesThePathAndARefusedRequestSaysSoOnce) {
    SimdEnvironment simd;
    ::unsetenv("LIDMORPH_SIMD");
    // Read while the variable is unset, so a value inherited from the caller cannot pass for the
    // default.
    const std::string widest = pathInUse();
    simd.set("scalar");
    EXPECT_EQ(pathInUse(), "scalar");
    const ProcessResult info = lidmorph({"info"});
    EXPECT_NE(info.out.find("\nsimd          scalar\n"), std::string::npos) << info.out;
    EXPECT_TRUE(info.err.empty()) << info.err;

    simd.set("fastest");
    const ProcessResult refused = lidmorph({"info", "--json"});
    ASSERT_EQ(refused.status, 0) << refused.err;
    EXPECT_EQ(nlohmann::json::parse(refused.out).at("simd"), widest);
    // Comparing the whole error output also rules out a second warning.
    EXPECT_EQ(refused.err, "lidmorph: Warning: lidMorph: LIDMORPH_SIMD=\"fastest\" names no vector path (auto, "
                           "avx512, avx, sse2 or scalar); running the widest it runs, " +
                               widest + ".\n");
}

} // namespace
