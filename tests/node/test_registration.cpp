// Loading the module registers exactly the lidMorph deformer; failures come back unchanged.
#include <gtest/gtest.h>

#include <maya/MTypes.h>

#include "support/Module.h"

using namespace testing_support;

TEST(Registration, LoadingAddsOneDeformerType) {
    driver::Module& m = module();
    // The version of the kit it was built with: 201350 in the 2016 generation, 8 digits from 2018.
    EXPECT_EQ(m.apiVersion(), std::to_string(MAYA_API_VERSION));
#if LIDHOST_GENERATION >= 2018
    EXPECT_EQ(m.apiVersion(), "20220000");
#else
    EXPECT_EQ(m.apiVersion(), "201350");
#endif
    const auto types = driver::moduleNodeTypes(m);
    ASSERT_EQ(types.size(), 1u);
    const driver::NodeTypeInfo& type = types.front();
    EXPECT_EQ(type.name, "lidMorph");
    EXPECT_EQ(type.kind, "deformer");
    EXPECT_EQ(type.id, 362500u);
    EXPECT_EQ(type.version, "3.0.0");
    EXPECT_EQ(type.requiredApiVersion, "Any");
    EXPECT_FALSE(type.hasClassification);
    EXPECT_NE(type.vendor, "Unknown");
}

TEST(Registration, TakenTypeFailsUnchangedAndPrintsNothing) {
    module();
    // Drained here, so that the empty check at the end sees only what the refused load says.
    driver::takeMessages();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // Loading the same file again runs initializePlugin again: the name and id are taken.
    try {
        driver::loadModule(LIDMORPH_MODULE_PATH);
        ADD_FAILURE() << "a second registration of lidMorph succeeded";
    } catch (const driver::Error& error) {
        // A substring is enough: the status name has to survive somewhere in the host's error
        // text.
        EXPECT_NE(std::string(error.what()).find("kFailure"), std::string::npos) << error.what();
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(driver::takeMessages().empty());
    // The first registration is untouched.
    EXPECT_EQ(driver::registeredNodeTypes(), std::vector<std::string>{"lidMorph"});
    // Creating a node shows that the type still works, not only that its name is still listed.
    ScopedNode node;
    EXPECT_EQ(node->typeName(), "lidMorph");
}

TEST(Registration, LoadingAddsTheMeasuringCommandAndUnloadingRemovesIt) {
    module();
    EXPECT_EQ(driver::registeredCommands(), std::vector<std::string>{"lidMorphMeasure"});
    driver::unloadModule(loadedModule());
    // The pointer must not outlive the unload; once it is null, module() loads afresh, here and
    // for the tests that follow.
    loadedModule() = nullptr;
    EXPECT_TRUE(driver::registeredCommands().empty());
    module();
}

// A load that fails once it holds the host's thread pool gives the pool back, with the node
// type, so that a later load starts from nothing.
TEST(Registration, ALoadFailingAfterTakingThePoolLeavesNothingBehind) {
    driver::unloadModule(loadedModule());
    loadedModule() = nullptr;
    // The baseline: only from 0 does the 0 after the failed load show that the reference was given
    // back.
    ASSERT_EQ(driver::threadPoolReferences(), 0);
    // The squatter holds the command name lidMorphMeasure, so the load below fails on its command,
    // with pool and node type already taken.
    driver::Module* squatter = driver::loadModule(LIDMORPH_SQUATTER_PATH);
    driver::takeMessages();
    EXPECT_THROW(driver::loadModule(LIDMORPH_MODULE_PATH), driver::Error);
    EXPECT_EQ(driver::threadPoolReferences(), 0);
    EXPECT_TRUE(driver::registeredNodeTypes().empty());
    // This entry is the squatter's own: the failed load must not remove a command it did not
    // register.
    EXPECT_EQ(driver::registeredCommands(), std::vector<std::string>{"lidMorphMeasure"});
    // The squatter goes first, since its command would make module() fail as well.
    driver::unloadModule(squatter);
    module();
    EXPECT_EQ(driver::threadPoolReferences(), 1);
    EXPECT_EQ(driver::registeredCommands(), std::vector<std::string>{"lidMorphMeasure"});
}

TEST(Registration, UnloadIsRefusedWhileNodesExistAndReloadRebuilds) {
    // A reference to the shared pointer: module() fills it in, and m = nullptr below clears the
    // pointer itself, not a copy.
    driver::Module*& m = loadedModule();
    module();
    {
        // The inner scope destroys the node, so that the second unload is accepted.
        ScopedNode node;
        EXPECT_THROW(driver::unloadModule(m), driver::Error);
    }
    // Held by value, because the type is gone once the module is unloaded.
    const driver::NodeTypeInfo before = driver::nodeTypeInfo("lidMorph");
    driver::unloadModule(m);
    m = nullptr;
    EXPECT_TRUE(driver::registeredNodeTypes().empty());

    const driver::NodeTypeInfo after = driver::moduleNodeTypes(module()).front();
    ASSERT_EQ(after.attributes.size(), before.attributes.size());
    for (std::size_t i = 0; i < after.attributes.size(); ++i) {
        EXPECT_EQ(after.attributes[i].name, before.attributes[i].name);
        EXPECT_EQ(after.attributes[i].defaultValue, before.attributes[i].defaultValue);
    }
    EXPECT_EQ(after.affects, before.affects);
    ScopedNode node;
    // Written by the long name and read by the short one, so 0.5 comes back only if both reach the
    // same element after the reload.
    driver::setNumber(*node, "blend[0]", 0.5);
    EXPECT_EQ(driver::getNumber(*node, "b[0]"), 0.5);
}
