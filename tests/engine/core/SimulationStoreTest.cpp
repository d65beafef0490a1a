// How the headless driver opens and closes the settings store of a data folder.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/Simulation.h"
#include "engine/time/DateText.h"
#include "support/TempDir.h"
#include "support/WebBuild.h"

namespace {

namespace fs = std::filesystem;

using testing_support::TempDir;

TEST(SimulationStore, AFolderHeldByAnotherInstanceIsReportedAndLeftAlone) {
    SKIP_WITHOUT(testing_support::kNoFileLocks);
    TempDir temp("flonkit-sim");
    engine::SimulationConfig config;
    config.dataDir = temp.path / "locked";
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
}

// A first launch draws its first frames without SQLite: the engine has the store make its file
// at the end of frame kStoreFileFrame, and a setting changed before that is in it once flushed.
TEST(SimulationStore, AFirstLaunchMakesItsFileOnceTheFirstFramesAreUp) {
    TempDir temp("flonkit-sim");
    engine::SimulationConfig config;
    config.dataDir = temp.path / "new";
    const fs::path file = config.dataDir / "settings.db";
    {
        engine::Simulation sim(config);
        ASSERT_EQ(sim.StoreOpenStatus(), engine::StoreStatus::Created);
        sim.Step(1);
        sim.Store().SetInt("soundOn", 0);
        sim.Step(static_cast<int>(engine::Engine::kStoreFileFrame) - 2);
        EXPECT_FALSE(fs::exists(file)) << "made before frame " << engine::Engine::kStoreFileFrame;
        sim.Step(1);
        EXPECT_TRUE(fs::exists(file));
        EXPECT_FALSE(sim.Store().FileToMake());
        EXPECT_TRUE(sim.Store().HasPending()) << "made, and written at its usual time";
        sim.GetEngine().SetApplicationPaused(true);  // (a hidden page flushes)
        EXPECT_FALSE(sim.Store().HasPending());
    }
    engine::Simulation after(config);
    EXPECT_EQ(after.StoreOpenStatus(), engine::StoreStatus::Opened);
    EXPECT_EQ(after.Store().GetInt("soundOn"), 0);
}

TEST(SimulationStore, ADamagedFileIsSetAsideUnderTheRealTimeWhateverClockTheGameRunsOn) {
    using namespace std::chrono;
    TempDir temp("flonkit-sim");
    engine::SimulationConfig config;  // headless: the game's clock says 2026-01-01 12:00
    config.dataDir = temp.path / "damaged";
    fs::create_directories(config.dataDir);
    std::ofstream(config.dataDir / "settings.db") << std::string(4096, 'x');
    auto stamp = [](system_clock::time_point t) {
        engine::CivilTime c = engine::ToCivil(time_point_cast<milliseconds>(t));
        char text[32];
        std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
        return std::string(text);
    };
    const std::string before = stamp(system_clock::now());
    std::string name;
    {
        engine::Simulation sim(config);
        EXPECT_EQ(sim.StoreOpenStatus(), engine::StoreStatus::RecoveredFromCorruption);
    }
    const std::string after = stamp(system_clock::now());
    for (const auto& entry : fs::directory_iterator(config.dataDir)) {
        std::string file = entry.path().filename().string();
        if (file.rfind("settings.db.corrupt-", 0) == 0) name = file.substr(std::string("settings.db.corrupt-").size());
    }
    EXPECT_GE(name, before);
    EXPECT_LE(name, after);
}

}  // namespace
