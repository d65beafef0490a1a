// The flonkit executable: parses the command line and runs the game, headless for now.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/core/Simulation.h"
#include "engine/log/Log.h"
#include "game/scene/GameScene.h"

namespace {

volatile std::sig_atomic_t gStopRequested = 0;
void RequestStop(int) { gStopRequested = 1; }

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "flonkit";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "flonkit";
    return std::filesystem::current_path() / "flonkit-data";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Flonkit: tap to jump the ball through the hoops."};
    cli.set_version_flag("--version", std::string("flonkit ") + FLONKIT_VERSION);
    bool headless = false;
    std::uint64_t seed = 0;
    bool seedGiven = false;
    std::string dataDir;
    double quitAfter = 0;
    cli.add_flag("--headless", headless, "Run without window, GPU or audio device");
    cli.add_option_function<std::uint64_t>("--seed", [&](std::uint64_t s) { seed = s; seedGiven = true; },
                                           "Seed of the game's random source");
    cli.add_option("--data-dir", dataDir, "Where settings and files go (default: $XDG_DATA_HOME/flonkit)");
    cli.add_option("--quit-after", quitAfter, "Quit after this many seconds of game time")->check(CLI::NonNegativeNumber);
    CLI11_PARSE(cli, argc, argv);

    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    engine::SimulationConfig config;
    config.seed = seedGiven ? seed : 1;
    config.dataDir = dataDir.empty() ? DefaultDataDir() : std::filesystem::path(dataDir);
    if (!headless) engine::Log().info("the window is not built yet; running headless");

    try {
        engine::Simulation sim(config);
        if (sim.StoreOpenStatus() == engine::StoreStatus::RecoveredFromCorruption)
            engine::Log().warn("the settings were damaged and have been set aside; starting with defaults");
        flonkit::BuildGameScene(sim.GetEngine());
        engine::Engine& engine = sim.GetEngine();
        while (!gStopRequested && !engine.QuitRequested()) {
            if (quitAfter > 0 && engine.GetTime().GameTime() >= quitAfter) break;
            sim.Step();
        }
        std::printf("flonkit: %lld frames, %.2f s of game time\n", static_cast<long long>(sim.FrameCount()),
                    engine.GetTime().GameTime());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "flonkit: %s\n", e.what());
        return 1;
    }
    return 0;
}
