// The host finds a module's entry points by their mangled names in its own generation: a module
// built for the other generation's kits is refused, as the application refuses it, and never
// runs; the lidMorph module built here loads.
#include <gtest/gtest.h>

#include <maya/MTypes.h>

#include "Driver.h"

namespace driver = lidhost::driver;

TEST(ModuleGeneration, AModuleOfTheOtherGenerationIsRefused) {
    EXPECT_EQ(driver::hostGeneration(), LIDHOST_GENERATION);
    try {
        driver::Module* module = driver::loadModule(LIDMORPH_OTHER_GENERATION_PATH);
        driver::unloadModule(module);
        ADD_FAILURE() << "loaded";
    } catch (const driver::Error& e) {
        EXPECT_NE(std::string(e.what()).find("does not export MApiVersion, initializePlugin(MObject)"),
                  std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find(std::to_string(MAYA_API_VERSION)), std::string::npos) << e.what();
    }
}
