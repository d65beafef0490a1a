// How the headless driver opens and closes the settings store of a data folder.
#include <filesystem>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/Simulation.h"

namespace {

namespace fs = std::filesystem;

fs::path FreshDir(const char* name) {
    fs::path dir = fs::temp_directory_path() / (std::string("flonkit-sim-") + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    return dir;
}

TEST(SimulationStore, AFolderHeldByAnotherInstanceIsReportedAndLeftAlone) {
    engine::SimulationConfig config;
    config.dataDir = FreshDir("locked");
    {
        engine::Simulation first(config);
        ASSERT_EQ(first.StoreOpenStatus(), engine::StoreStatus::Created);
        first.Store().SetInt("GemCount", 12);
        first.Store().Flush();

        engine::Simulation second(config);  // a value, not an exception
        EXPECT_EQ(second.StoreOpenStatus(), engine::StoreStatus::Locked);
        EXPECT_FALSE(second.Store().IsPersistent());
        second.Store().SetInt("GemCount", 0);
        second.Step(3);
    }
    engine::Simulation after(config);
    EXPECT_EQ(after.StoreOpenStatus(), engine::StoreStatus::Opened);
    EXPECT_EQ(after.Store().GetInt("GemCount"), 12);
    fs::remove_all(config.dataDir);
}

}  // namespace
