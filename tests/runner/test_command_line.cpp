// The command as a whole: info --json describes the loaded module for scripts, --help
// answers, and a module that will not load is a failure of the command (1), not bad input.
#include "Subprocess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace runner_tests;

TEST(Info, JsonNamesTheNodeTypeAndItsAttributes) {
    const ProcessResult result = lidmorph({"info", "--json"});
    ASSERT_EQ(result.status, 0) << result.err;
    nlohmann::json info;
    ASSERT_NO_THROW(info = nlohmann::json::parse(result.out));

    const nlohmann::json* lidMorph = nullptr;
    for (const auto& type : info.at("nodeTypes")) {
        if (type.at("name") == "lidMorph") lidMorph = &type;
    }
    ASSERT_NE(lidMorph, nullptr);
    EXPECT_EQ(lidMorph->at("id"), 362500);
    EXPECT_EQ(info.at("commands"), nlohmann::json::array({"lidMorphMeasure"}));
    const nlohmann::json* blend = nullptr;
    for (const auto& attribute : lidMorph->at("attributes")) {
        if (attribute.at("name") == "blend") blend = &attribute;
    }
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->at("shortName"), "b");
}

TEST(Help, ExitsZeroAndListsTheCommands) {
    const ProcessResult result = lidmorph({"--help"});
    EXPECT_EQ(result.status, 0) << result.err;
    for (const char* command : {"\n  run ", "\n  demo ", "\n  info "})
        EXPECT_NE(result.out.find(command), std::string::npos) << command << " in\n" << result.out;
}

TEST(ModuleLoad, FailureEndsWithStatusOneBeforeAnythingIsWritten) {
    TempFolder folder;
    folder.write("scene.json", R"({"format": "lidmorph-scene/1", "geometry": [{"mesh": {"points": [[0, 0, 1]]}}]})");
    const ProcessResult result =
        lidmorph({"run", "scene.json", "--out", "out", "--plugin", "no such module.so"}, folder.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind("lidmorph: error: cannot load module no such module.so", 0), 0u) << result.err;
    EXPECT_FALSE(fs::exists(folder / "out"));
}

// --plugin names a file: a bare name is the file in the current folder, not a library the
// dynamic loader would look up on its search path.
TEST(ModuleLoad, BareNameIsTheFileInTheCurrentFolder) {
    const fs::path module = fs::path(LIDMORPH_MODULE_PATH);
    const ProcessResult result =
        lidmorph({"info", "--json", "--plugin", module.filename().string()}, module.parent_path());
    ASSERT_EQ(result.status, 0) << result.err;
    const fs::path loaded = nlohmann::json::parse(result.out)["module"].get<std::string>();
    EXPECT_TRUE(loaded.is_absolute()) << loaded;
    EXPECT_EQ(fs::canonical(loaded), fs::canonical(module));
}

// --threads sets the host's pool; results do not depend on it, and a count no machine has is
// refused as bad input before anything runs.
TEST(Threads, EveryCountGivesTheSameReportAndAnAbsurdOneIsRefused) {
    TempFolder folder;
    const std::string scene = fs::path(LIDMORPH_SOURCE_DIR "/examples/inline/scene.json").string();
    std::string reference;
    for (const char* threads : {"1", "3", "0"}) {
        const fs::path out = folder / (std::string("out") + threads);
        const ProcessResult result = lidmorph({"run", scene, "--out", out.string(), "--points", "--threads", threads});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string report = readFile(out / "report.json");
        if (reference.empty()) reference = report;
        EXPECT_EQ(report, reference) << threads << " threads";
    }
    for (const char* threads : {"-1", "1025", "many"}) {
        const ProcessResult result =
            lidmorph({"run", scene, "--out", (folder / "refused").string(), "--threads", threads});
        EXPECT_EQ(result.status, 2) << threads;
        EXPECT_EQ(result.err.rfind("lidmorph: error: ", 0), 0u) << result.err;
        EXPECT_FALSE(fs::exists(folder / "refused"));
    }
    const ProcessResult info = lidmorph({"info"});
    EXPECT_NE(info.out.find("\nthreads       "), std::string::npos) << info.out;
}

// Numbers on the command line are plain decimals: what is not one is said to be not a number,
// and hexadecimal or a plus sign, which the conversions would take, are not numbers either.
TEST(Numbers, OnlyPlainDecimalsAreTakenAndWhatIsNotANumberIsSaidToBeNone) {
    TempFolder folder;
    const std::string scene = fs::path(LIDMORPH_SOURCE_DIR "/examples/inline/scene.json").string();
    const std::string out = (folder / "out").string();
    ASSERT_EQ(lidmorph({"run", scene, "--out", (folder / "good").string()}).status, 0);
    const std::string good = (folder / "good").string();
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"run", scene, "--out", out, "--threads", "abc"}, R"(--threads: "abc" is not a whole number)"},
        {{"run", scene, "--out", out, "--threads", "0x10"}, R"(--threads: "0x10" is not a whole number)"},
        {{"run", scene, "--out", out, "--threads", "+5"}, R"(--threads: "+5" is not a whole number)"},
        {{"run", scene, "--out", out, "--threads", "1025"}, "--threads: Value 1025 not in range 0 to 1024"},
        {{"demo", "--out", out, "--threads", "4 "}, R"(--threads: "4 " is not a whole number)"},
        {{"run", scene, "--out", out, "--preview", "--preview-frames", "0x8"},
         R"(--preview-frames: "0x8" is not a whole number)"},
        {{"diff", good, good, "--tolerance", "0x10"}, R"(--tolerance: "0x10" is not a finite number)"},
        {{"diff", good, good, "--tolerance", "+5"}, R"(--tolerance: "+5" is not a finite number)"},
        {{"diff", good, good, "--tolerance", "inf"}, R"(--tolerance: "inf" is not a finite number)"},
        {{"diff", good, good, "--tolerance", "1e999"}, R"(--tolerance: "1e999" is not a finite number)"},
        {{"diff", good, good, "--ulps", "+1"}, R"(--ulps: "+1" is not a whole number)"},
    };
    for (const auto& c : cases) {
        const ProcessResult result = lidmorph(c.args);
        EXPECT_EQ(result.status, 2) << c.says;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(out)) << c.says;
    }
    // Decimals in every form strtod reads them, one too small for a double among them (zero).
    for (const char* tolerance : {"0", "1e-6", "0.5", ".5", "5.", "2E+3", "1e-400"}) {
        EXPECT_EQ(lidmorph({"diff", good, good, "--tolerance", tolerance}).status, 0) << tolerance;
    }
}
