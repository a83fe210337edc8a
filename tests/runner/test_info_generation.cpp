// `lidmorph info` names the generation of the kits the host and the module were built for, and
// the vector path as the module answers, the same in its text and its JSON. The host of the
// current kits has the GPU deformer evaluator: without it the GPU tests would only skip.
#include "Subprocess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

using namespace runner_tests;

TEST(Info, NamesTheHostGenerationAndTheModulesVectorPath) {
    const ProcessResult json = lidmorph({"info", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json info = nlohmann::json::parse(json.out);
    EXPECT_EQ(info.at("hostGeneration"), LIDMORPH_HOST_GENERATION);
    EXPECT_EQ(info.at("apiVersion"), LIDMORPH_HOST_GENERATION >= 2018 ? "20220000" : "201350");
    const std::string simd = info.at("simd").get<std::string>();
    EXPECT_TRUE(simd == "avx512" || simd == "avx" || simd == "sse2" || simd == "scalar") << simd;
    EXPECT_EQ(info.at("opencl").at("deformerEvaluator").get<bool>(), LIDMORPH_HOST_GENERATION >= 2022);

    const ProcessResult text = lidmorph({"info"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("\ngeneration    " + std::to_string(LIDMORPH_HOST_GENERATION) + "\n"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("\nsimd          " + simd + "\n"), std::string::npos) << text.out;
}
