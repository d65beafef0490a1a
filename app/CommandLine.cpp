/*
 * Turns the arguments into a CommandLine in three stages: CLI11 parses them, callbacks with strict
 * parsers check the values, then the options are checked against each other. A bad value leaves
 * its callback as an exception and a bad combination goes straight to the `refuse` lambda; both
 * end in the same text and exit code. Flags and numbers land in the options during parsing, but
 * paths wait in local strings until the checks have passed. A refused result may therefore hold
 * half-filled options, so look at `status` first.
 */
#include "app/CommandLine.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

#include <CLI/CLI.hpp>

namespace flonkit {
namespace {

// The whole of `text` as a number of type T, or false: no sign where T has none, no spaces,
// nothing after the digits, nothing out of T's range.
template <class T>
bool ParseWhole(const std::string& text, T& out) {
    // The end is one past the last character, so that the comparison below can tell a full read
    // from a partial one.
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // from_chars stops at the first character that does not fit and still reports success: "12x"
    // stores 12 and leaves ptr at the 'x'. Since `out` may be written even when this returns
    // false, callers must not use it then.
    return !text.empty() && ec == std::errc{} && ptr == end;
}

// Seconds of game time: finite and not negative ("nan" would never be reached, "inf" never ends).
bool ParseSeconds(const std::string& text, double& out) {
    // from_chars reads "inf" and "nan" as valid doubles, hence the test after it. An exponent is
    // accepted too: "1e3" is 1000 seconds.
    return ParseWhole(text, out) && std::isfinite(out) && out >= 0;
}

// "WIDTHxHEIGHT" in whole screen units, each from 64 to 16384.
bool ParseSize(const std::string& text, int& width, int& height) {
    // "540x960" splits at index 3 into "540" and "960". A second 'x' stays in the height's text,
    // so "540x960x2" fails there as trailing characters, and "x960" fails on its empty width.
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    return ParseWhole(text.substr(0, x), width) && ParseWhole(text.substr(x + 1), height) && width >= 64 &&
           height >= 64 && width <= 16384 && height <= 16384;
}

// Leaves an option's callback by throwing. ValidationError is a kind of CLI::ParseError, so the
// second catch in ParseCommandLine picks it up, and its text opens with the option's name.
[[noreturn]] void Refuse(const std::string& option, const std::string& expected, const std::string& given) {
    throw CLI::ValidationError(option, "expected " + expected + ", not '" + given + "'");
}

}  // namespace

std::filesystem::path DefaultDataDir() {
    // A variable that is set but empty counts as unset, here and for HOME; otherwise the result
    // would be a relative path.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "flonkit";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "flonkit";
    // With neither variable to go by, the data stays beside wherever the program was started.
    return std::filesystem::current_path() / "flonkit-data";
}

std::string WhyNotWritable(const std::filesystem::path& path) {
    std::error_code ec;
    // The cheap checks come first because they give clearer reasons than the system's error text
    // would.
    if (path.empty()) return "no file name given";
    if (std::filesystem::is_directory(path, ec)) return path.string() + " is a folder";
    // A bare name such as "shot.png" has an empty parent path, which would not pass as a folder;
    // it stands for the current one.
    std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    if (!std::filesystem::is_directory(folder, ec)) return "the folder " + folder.string() + " does not exist";
    // Only opening the file tells (a read-only disk, permissions, a full directory): an existing
    // file is opened without truncating it, a new one is made and removed again at once.
    bool existed = std::filesystem::exists(path, ec);
    // O_EXCL makes the open fail if another process creates the file after the check above. So
    // when `existed` is false and the open succeeds, the file is the one made here, and the unlink
    // below cannot remove somebody else's.
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | (existed ? 0 : O_CREAT | O_EXCL), 0644);
    if (fd < 0) return "cannot write " + path.string() + ": " + std::strerror(errno);
    ::close(fd);
    if (!existed) ::unlink(path.c_str());
    return {};
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine result;
    SessionOptions& o = result.options;
    CLI::App cli{"Flonkit: tap to jump the ball through the hoops."};
    cli.set_version_flag("--version", std::string("flonkit ") + FLONKIT_VERSION);
    // CLI11 writes into these by reference during parse(), so they must live until then; they are
    // copied into the options at the very end.
    std::string dataDir, record, replay, screenshot, tour, audioOut, stateTrace;
    cli.add_flag("--headless", o.headless, "Run without window, GPU or audio device");
    cli.add_option_function<std::string>(
        "--seed",
        [&](const std::string& s) {
            std::uint64_t seed = 0;
            // Parsed here and not by CLI11, so that a sign, a space or a trailing character is
            // refused with this program's own wording.
            if (!ParseWhole(s, seed)) Refuse("--seed", "a whole number from 0 to 18446744073709551615", s);
            o.seed = seed;
        },
        "Seed of the game's random source (0 to 2^64-1)");
    cli.add_option("--data-dir", dataDir, "Where settings and files go (default: $XDG_DATA_HOME/flonkit)");
    cli.add_option_function<std::string>(
        "--quit-after",
        [&](const std::string& s) {
            if (!ParseSeconds(s, o.quitAfter))
                Refuse("--quit-after", "seconds of game time, a finite number of 0 or more (0: no limit)", s);
        },
        "Quit after this many seconds of game time (0: no limit)");
    // The option pointers are kept for count() after parsing, which tells an option that was given
    // from one left at its default.
    auto* autoplay = cli.add_flag("--autoplay", o.autoplay, "Let the bot play");
    auto* runs = cli.add_option_function<std::string>(
        "--runs",
        [&](const std::string& s) {
            if (!ParseWhole(s, o.runs) || o.runs < 0)
                Refuse("--runs", "a whole number of runs from 0 to 2147483647 (0: no limit)", s);
        },
        "With --autoplay: play this many runs, then quit (0: no limit)");
    cli.add_option("--record", record, "Write a recording of the session to this file");
    cli.add_option("--replay", replay, "Play a recording back")->check(CLI::ExistingFile);
    cli.add_option("--audio-out", audioOut, "Write what the session sounds like to this WAV file");
    cli.add_option("--state-trace", stateTrace,
                   "Write what the state hash holds, frame by frame, to this file (to find where two builds part)");
    cli.add_flag("--engine-demo", o.engineDemo, "Show the engine demo instead of the game");
    auto* shotFile =
        cli.add_option("--screenshot", screenshot, "Write a PNG of the window to this file (at --screenshot-at)");
    auto* shotAt = cli.add_option_function<std::string>(
        "--screenshot-at",
        [&](const std::string& s) {
            if (!ParseSeconds(s, o.screenshotAt))
                Refuse("--screenshot-at", "seconds of game time, a finite number of 0 or more", s);
        },
        "Game time in seconds at which to take the screenshot (default 0)");
    auto* tourFile = cli.add_option("--tour", tour, "Play the steps of this file as a player (press, tap, fall, wait, shot)")
                         ->check(CLI::ExistingFile);
    cli.add_flag("--hide-screens", o.hideScreens,
                 "Draw none of the screens (they still take taps): for measuring what drawing them costs");
    cli.add_flag("--overdraw", o.overdraw,
                 "Show how many times each pixel is shaded in place of the picture (black none, blue once, green "
                 "twice, then yellow, orange, red, white from six), with the figures in the log");
    auto* windowSize = cli.add_option_function<std::string>(
        "--window-size",
        [&](const std::string& s) {
            // Locals take the parse, so the default window size is replaced only by a pair that
            // passed as a whole.
            int w = 0, h = 0;
            if (!ParseSize(s, w, h)) Refuse("--window-size", "WIDTHxHEIGHT, each from 64 to 16384", s);
            o.windowWidth = w;
            o.windowHeight = h;
        },
        "Size of the window in screen units (default 540x960)");
    auto* gles = cli.add_flag("--gles", o.gles,
                              "Draw through an OpenGL ES 3.0 context, as the browser's WebGL2, in place of OpenGL 3.3 core");
    std::string configFile;
    cli.add_option("--config", configFile,
                   "Configuration file (default: $XDG_CONFIG_HOME/flonkit/config.json when there)");

    cli.add_flag("--reminders", result.reminders, "List the reminders pending in the data directory, then exit");

    // parse() takes the first entry for the program's name and skips it; without this one the
    // first real argument would be lost. The pointers reach into `args`, which outlives the call.
    std::vector<const char*> argv{"flonkit"};
    for (const auto& a : args) argv.push_back(a.c_str());
    // Fills in the shared result and returns a copy of it, so each check below can refuse in one
    // statement.
    auto refuse = [&](const std::string& text) {
        result.status = CommandLineStatus::Refused;
        result.text = "flonkit: " + text + "\nRun with --help for more information.\n";
        result.exitCode = kExitBadCommandLine;
        return result;
    };
    try {
        cli.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::Success& e) {
        // CLI::Success, thrown for --help and --version, derives from ParseError and so has to be
        // caught first. exit() writes to these streams instead of the console, which leaves the
        // printing to the caller.
        std::ostringstream out, err;
        result.status = CommandLineStatus::Shown;
        result.exitCode = cli.exit(e, out, err);
        result.text = out.str();
        return result;
    } catch (const CLI::ParseError& e) {
        return refuse(e.what());
    }

    // Options that mean nothing without another one are refused rather than ignored.
    if (tourFile->count() > 0 && (autoplay->count() > 0 || !replay.empty() || o.engineDemo))
        return refuse("--tour plays the game as a player: it cannot be used with --autoplay, --replay or --engine-demo");
    if (runs->count() > 0 && autoplay->count() == 0) return refuse("--runs counts the bot's runs: it needs --autoplay");
    if (shotAt->count() > 0 && shotFile->count() == 0)
        return refuse("--screenshot-at is the time of a screenshot: it needs --screenshot FILE");
    if (o.overdraw && o.headless) return refuse("--overdraw counts the window's pixels: it cannot be used with --headless");
    // The size has a default, so its value cannot show whether the user asked for one; the count
    // can.
    if (windowSize->count() > 0 && o.headless)
        return refuse("--window-size is the window's: it cannot be used with --headless");
    if (gles->count() > 0 && o.headless) return refuse("--gles is the window's: it cannot be used with --headless");
    if (shotFile->count() > 0) {
        if (o.headless) return refuse("--screenshot captures the window: it cannot be used with --headless");
        if (std::string why = WhyNotWritable(screenshot); !why.empty()) return refuse("--screenshot: " + why);
        // Naming a file without a time means a shot at the start, so the time is set outright.
        if (shotAt->count() == 0) o.screenshotAt = 0;
    }

    // An empty name is the same as not giving the option, so it skips the check; the trace below
    // works alike.
    if (!audioOut.empty())
        if (std::string why = WhyNotWritable(audioOut); !why.empty()) return refuse("--audio-out: " + why);

    if (!stateTrace.empty())
        if (std::string why = WhyNotWritable(stateTrace); !why.empty()) return refuse("--state-trace: " + why);

    o.dataDir = dataDir.empty() ? DefaultDataDir() : std::filesystem::path(dataDir);
    // Recorded separately because after the line above dataDir is filled in either way.
    o.dataDirChosen = !dataDir.empty();
    o.record = record;
    o.replay = replay;
    o.screenshot = screenshot;
    o.tour = tour;
    o.audioOut = audioOut;
    o.stateTrace = stateTrace;
    result.configFile = configFile;
    return result;
}

}  // namespace flonkit
