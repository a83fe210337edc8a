// lidmorph run --gpu as a user runs it: the same report and frames as the CPU pass, the
// node's way back to the CPU said once on stderr; refused where the host has no evaluator.
#include "Subprocess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace runner_tests;

namespace {

// Reads the "opencl" object of the command's JSON. A failed command is only recorded here, as
// ASSERT cannot be used in a function that returns a value; parse() or at() then throws if the
// output is not JSON or lacks the key, which also fails the calling test.
nlohmann::json openCLInfo() {
    const ProcessResult info = lidmorph({"info", "--json"});
    EXPECT_EQ(info.status, 0) << info.err;
    return nlohmann::json::parse(info.out).at("opencl");
}

} // namespace

TEST(GpuRun, GivesTheCpuPassesReportAndSaysOnceWhereItWentBackToTheCpu) {
    const nlohmann::json opencl = openCLInfo();
    // Two separate conditions: the host must offer the evaluator and a device must be there. With
    // either one missing, the comparison below has no GPU pass to test.
    if (!opencl.at("deformerEvaluator").get<bool>() || !opencl.at("present").get<bool>()) {
        GTEST_SKIP() << "no deformer evaluator or OpenCL device here: " << opencl.dump();
    }
    TempFolder folder;
    const std::string scene = std::string(LIDMORPH_SOURCE_DIR) + "/examples/inline/scene.json";
    const ProcessResult cpu = lidmorph({"run", scene, "--out", "cpu", "--points"}, folder.path());
    ASSERT_EQ(cpu.status, 0) << cpu.err;
    const ProcessResult gpu = lidmorph({"run", scene, "--out", "gpu", "--points", "--gpu"}, folder.path());
    ASSERT_EQ(gpu.status, 0) << gpu.err;
    // Its first frame measures ("Run"): that pass alone goes back to the CPU, said in one line.
    const std::string note = "lidmorph: note: ";
    // Equal first and last positions mean the note occurs at most once. Both are npos when it is
    // absent, so the next check is the one that requires a reason to be given.
    EXPECT_EQ(gpu.err.find(note), gpu.err.rfind(note)) << gpu.err;
    EXPECT_NE(gpu.err.find("computeDisplacements is \"Run\""), std::string::npos) << gpu.err;
    // The inline example's points come out the same floats.
    EXPECT_EQ(readFile(folder / "cpu/report.json"), readFile(folder / "gpu/report.json"));
}

TEST(GpuRun, InfoNamesTheDeviceOrWhyThereIsNone) {
    const ProcessResult info = lidmorph({"info"});
    ASSERT_EQ(info.status, 0) << info.err;
    // The leading newline ties the match to the start of a line. The pattern is 15 characters
    // long, 1 newline, 6 letters and 8 spaces, hence the offset at which the value is compared
    // below.
    const std::size_t line = info.out.find("\nopencl        ");
    ASSERT_NE(line, std::string::npos) << info.out;
    const nlohmann::json opencl = openCLInfo();
    // Without a device only the opening "none (" is compared, so the reason that follows may vary
    // by machine.
    const std::string named = opencl.at("present").get<bool>() ? opencl.at("device").get<std::string>() : "none (";
    EXPECT_EQ(info.out.compare(line + 15, named.size(), named), 0) << info.out;
}

TEST(GpuRun, RefusedWhereTheHostHasNoDeformerEvaluator) {
    if (openCLInfo().at("deformerEvaluator").get<bool>()) GTEST_SKIP() << "this host has the evaluator";
    TempFolder folder;
    const std::string scene = std::string(LIDMORPH_SOURCE_DIR) + "/examples/inline/scene.json";
    const ProcessResult result = lidmorph({"run", scene, "--out", "out", "--gpu"}, folder.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("no deformer evaluator"), std::string::npos) << result.err;
    // The refusal has to come before the output folder is made.
    EXPECT_FALSE(fs::exists(folder / "out"));
}

TEST(GpuRun, WithoutADeviceEveryPassRunsOnTheCpuSaidOnce) {
    // Only the evaluator is required, not a device: the variable set below gives the same result
    // on a machine with a device and on one without.
    if (!openCLInfo().at("deformerEvaluator").get<bool>()) GTEST_SKIP() << "this host has no evaluator";
    TempFolder folder;
    const std::string scene = std::string(LIDMORPH_SOURCE_DIR) + "/examples/inline/scene.json";
    ASSERT_EQ(lidmorph({"run", scene, "--out", "cpu"}, folder.path()).status, 0);
    // Child processes inherit this variable. Only plain calls stand between setenv and unsetenv,
    // because an ASSERT failing there would return early and leave OpenCL off for later tests in
    // this process.
    setenv("LIDHOST_OPENCL", "off", 1);
    const ProcessResult info = lidmorph({"info"});
    const ProcessResult gpu = lidmorph({"run", scene, "--out", "gpu", "--gpu"}, folder.path());
    unsetenv("LIDHOST_OPENCL");
    EXPECT_NE(info.out.find("\nopencl        none (OpenCL is switched off"), std::string::npos) << info.out;
    ASSERT_EQ(gpu.status, 0) << gpu.err;
    // Comparing the whole of stderr proves the note is said once: a second line for a later pass
    // would break the equality.
    EXPECT_EQ(gpu.err, "lidmorph: note: lidMorph1: no OpenCL device (OpenCL is switched off "
                       "(LIDHOST_OPENCL=off)); the CPU pass runs\n");
    EXPECT_EQ(readFile(folder / "cpu/report.json"), readFile(folder / "gpu/report.json"));
}
