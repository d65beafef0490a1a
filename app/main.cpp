// The flonkit executable: parses the command line and runs a session.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <CLI/CLI.hpp>

#include "app/Config.h"
#include "app/Reminders.h"
#include "app/Session.h"
#include "engine/log/Log.h"

namespace {

std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "flonkit";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "flonkit";
    return std::filesystem::current_path() / "flonkit-data";
}

}  // namespace

int main(int argc, char** argv) {
    engine::SetLogName("flonkit");
    CLI::App cli{"Flonkit: tap to jump the ball through the hoops."};
    cli.set_version_flag("--version", std::string("flonkit ") + FLONKIT_VERSION);
    flonkit::SessionOptions o;
    std::string dataDir, record, replay, screenshot, configFile;
    cli.add_flag("--headless", o.headless, "Run without window, GPU or audio device");
    cli.add_option_function<std::uint64_t>("--seed", [&](std::uint64_t s) { o.seed = s; },
                                           "Seed of the game's random source");
    cli.add_option("--data-dir", dataDir, "Where settings and files go (default: $XDG_DATA_HOME/flonkit)");
    cli.add_option("--quit-after", o.quitAfter, "Quit after this many seconds of game time")
        ->check(CLI::NonNegativeNumber);
    cli.add_flag("--autoplay", o.autoplay, "Let the bot play");
    cli.add_option("--runs", o.runs, "With --autoplay: play this many runs, then quit")->check(CLI::NonNegativeNumber);
    cli.add_option("--record", record, "Write a recording of the session to this file");
    cli.add_option("--replay", replay, "Play a recording back")->check(CLI::ExistingFile);
    cli.add_flag("--engine-demo", o.engineDemo, "Show the engine demo instead of the game");
    cli.add_option("--screenshot", screenshot, "Write a PNG of the window to this file (with --screenshot-at)");
    cli.add_option("--screenshot-at", o.screenshotAt, "Game time in seconds at which to take the screenshot");
    cli.add_option("--config", configFile,
                   "Configuration file (default: $XDG_CONFIG_HOME/flonkit/config.json when there)");
    bool reminders = false;
    cli.add_flag("--reminders", reminders, "List the reminders pending in the data directory, then exit");
    CLI11_PARSE(cli, argc, argv);
    if (reminders) return flonkit::ListReminders(dataDir.empty() ? DefaultDataDir() : std::filesystem::path(dataDir));

    flonkit::ConfigResult config = flonkit::LoadConfig(configFile);
    if (!config.Ok()) {
        std::fprintf(stderr, "flonkit: %s\n", config.message.c_str());
        return 2;
    }
    o.config = std::move(config.config);

    o.dataDir = dataDir.empty() ? DefaultDataDir() : std::filesystem::path(dataDir);
    o.record = record;
    o.replay = replay;
    o.screenshot = screenshot;
    if (!screenshot.empty() && o.screenshotAt < 0) o.screenshotAt = 0;
    return flonkit::RunSession(o);
}
