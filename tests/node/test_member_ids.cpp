// The deformer's members as the pass takes them: in one piece from the set's group where the
// host gives one, by walking the iterator where it does not, the same bits either way.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <set>
#include <vector>

#include "support/Module.h"

using namespace testing_support;

namespace {

struct MemberCase {
    const char* name;
    std::optional<std::vector<int>> members; // none: the set holds the whole mesh
};

class MemberIds : public testing::TestWithParam<MemberCase> {};

// A lid closing halfway, bulging, with a painted map, so that every per-id lookup is used.
void setUp(driver::Node& node, const Points& base) {
    driver::setMesh(node, "it[0].i", driver::Mesh::fromPoints(turnedAboutX(base, 0.5)));
    driver::setMesh(node, "it[1].i", driver::Mesh::fromPoints(turnedAboutX(base, -0.3)));
    driver::setNumber(node, "blend[0]", 0.5);
    driver::setNumber(node, "blend[1]", 0.25);
    driver::setNumber(node, "bulgeDisplacement[1]", 0.05);
    driver::setNumber(node, "bulgeRadius[1]", 60.0);
    for (int v = 0; v < static_cast<int>(base.size()); v += 2) {
        driver::setNumber(node, "weightList[0].weights[" + std::to_string(v) + "]", 0.25 + 0.01 * v);
    }
}

TEST_P(MemberIds, OneCallWhereTheHostGivesTheSetAndTheWalkWhereNotGiveTheSameBits) {
    const Points base = lidShell();
    const driver::Mesh mesh = driver::Mesh::fromPoints(base);
    const std::optional<std::vector<int>>& members = GetParam().members;
    std::vector<std::array<float, 3>> given, walked;
    for (const bool withheld : {false, true}) {
        driver::setGroupIdsWithheld(withheld);
        ScopedNode node;
        setUp(*node, base);
        driver::deform(*node, mesh, identity(), members, 0); // measures
        const long stepsBefore = driver::iteratorSteps();
        const driver::DeformResult result = driver::deform(*node, mesh, identity(), members, 0);
        const long steps = driver::iteratorSteps() - stepsBefore;
        driver::setGroupIdsWithheld(false);
        ASSERT_TRUE(result.status);
        const std::size_t visited = members ? std::set<int>(members->begin(), members->end()).size() : base.size();
        if (withheld) {
            EXPECT_EQ(steps, static_cast<long>(visited)) << "the ids are walked where the host gives no group";
            walked = result.points;
        } else {
            EXPECT_EQ(steps, 0) << "no iterator step where the host gives the set in one piece";
            given = result.points;
        }
        driver::takeMessages();
    }
    EXPECT_TRUE(given == walked);
}

INSTANTIATE_TEST_SUITE_P(, MemberIds,
                         testing::Values(MemberCase{"WholeMesh", std::nullopt},
                                         MemberCase{"PartialWithDuplicates", std::vector<int>{7, 1, 3, 3, 2}},
                                         MemberCase{"OneVertex", std::vector<int>{4}},
                                         MemberCase{"EveryVertexListed", std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}},
                                         MemberCase{"None", std::vector<int>{}}),
                         [](const testing::TestParamInfo<MemberCase>& info) { return info.param.name; });

} // namespace
