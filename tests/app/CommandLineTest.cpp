#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "support/TempDir.h"

namespace {

using flonkit::CommandLineStatus;
using flonkit::ParseCommandLine;

using testing_support::TempDir;

TEST(CommandLine, RefusesValuesOutOfRangeMalformedOrMeaninglessWithWhatIsExpected) {
    TempDir temp("flonkit-cli");
    std::filesystem::path readOnly = temp.path / "read-only";
    std::filesystem::create_directories(readOnly);
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::string missingFolder = (temp.path / "no-such-folder" / "shot.png").string();
    // Root writes into any folder it owns; sysfs makes no files for anyone.
    std::string unwritable = ::geteuid() == 0 ? "/sys/flonkit-shot.png" : (readOnly / "shot.png").string();

    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"--seed", "-1"}, "--seed: expected a whole number from 0 to 18446744073709551615, not '-1'"},
        {{"--seed", "18446744073709551616"}, "not '18446744073709551616'"},  // 2^64
        {{"--seed", "36893488147419103232"}, "not '36893488147419103232'"},  // 2^65
        {{"--seed", ""}, "--seed: expected a whole number"},
        {{"--seed", "abc"}, "not 'abc'"},
        {{"--seed", "12abc"}, "not '12abc'"},
        {{"--quit-after", "nan"}, "--quit-after: expected seconds of game time, a finite number of 0 or more"},
        {{"--quit-after", "inf"}, "not 'inf'"},
        {{"--quit-after", "-1"}, "not '-1'"},
        {{"--quit-after", "1e400"}, "not '1e400'"},
        {{"--autoplay", "--runs", "-1"}, "--runs: expected a whole number of runs from 0 to 2147483647"},
        {{"--autoplay", "--runs", "2147483648"}, "not '2147483648'"},
        {{"--autoplay", "--runs", "2.5"}, "not '2.5'"},
        {{"--runs", "5"}, "--runs counts the bot's runs: it needs --autoplay"},
        {{"--screenshot", "shot.png", "--screenshot-at", "-1"}, "--screenshot-at: expected seconds of game time"},
        {{"--screenshot", "shot.png", "--screenshot-at", "nan"}, "not 'nan'"},
        {{"--screenshot-at", "2"}, "--screenshot-at is the time of a screenshot: it needs --screenshot FILE"},
        {{"--headless", "--screenshot", "shot.png"}, "cannot be used with --headless"},
        {{"--screenshot", missingFolder}, "does not exist"},
        {{"--screenshot", unwritable}, "--screenshot: cannot write"},
        {{"--screenshot", temp.path.string()}, "is a folder"},
        {{"--audio-out", unwritable}, "--audio-out: cannot write"},
        {{"--audio-out", temp.path.string()}, "is a folder"},
        {{"--state-trace", unwritable}, "--state-trace: cannot write"},
        {{"--state-trace", temp.path.string()}, "is a folder"},
        {{"--window-size", "540"}, "--window-size: expected WIDTHxHEIGHT, each from 64 to 16384, not '540'"},
        {{"--window-size", "540x"}, "not '540x'"},
        {{"--window-size", "-540x960"}, "not '-540x960'"},
        {{"--window-size", "63x960"}, "not '63x960'"},
        {{"--window-size", "540x16385"}, "not '540x16385'"},
        {{"--window-size", "540x960x2"}, "not '540x960x2'"},
        {{"--headless", "--window-size", "600x800"}, "cannot be used with --headless"},
        {{"--headless", "--overdraw"}, "--overdraw counts the window's pixels: it cannot be used with --headless"},
        {{"--headless", "--gles"}, "--gles is the window's: it cannot be used with --headless"},
        {{"--no-such-option"}, "--no-such-option"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += "[" + a + "] ";
        SCOPED_TRACE(shown);
        flonkit::CommandLine line = ParseCommandLine(c.args);
        EXPECT_EQ(line.status, CommandLineStatus::Refused);
        EXPECT_EQ(line.exitCode, flonkit::kExitBadCommandLine);
        EXPECT_NE(line.text.find(c.says), std::string::npos) << line.text;
        EXPECT_LT(line.text.size(), 200u) << "a message, not a wall of digits";
    }
}

TEST(CommandLine, AcceptsTheEdgesOfEachRange) {
    struct Case {
        std::vector<std::string> args;
        std::uint64_t seed;
        double quitAfter;
        int runs;
        int width = 540, height = 960;
    };
    const Case cases[] = {
        {{"--seed", "0", "--quit-after", "0", "--window-size", "64x64"}, 0, 0, 0, 64, 64},
        {{"--seed", "18446744073709551615", "--quit-after", "0.5", "--window-size", "16384x600"},
         18446744073709551615ull, 0.5, 0, 16384, 600},
        {{"--seed", "7", "--autoplay", "--runs", "2147483647", "--quit-after", "1e6"}, 7, 1e6, 2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        flonkit::CommandLine line = ParseCommandLine(c.args);
        ASSERT_EQ(line.status, CommandLineStatus::Run) << line.text;
        EXPECT_EQ(line.options.seed, c.seed);
        EXPECT_EQ(line.options.quitAfter, c.quitAfter);
        EXPECT_EQ(line.options.runs, c.runs);
        EXPECT_EQ(line.options.windowWidth, c.width);
        EXPECT_EQ(line.options.windowHeight, c.height);
    }
}

TEST(CommandLine, AScreenshotFileIsCheckedWithoutLeavingOneBehind) {
    TempDir temp("flonkit-cli");
    std::filesystem::path shot = temp.path / "shot.png";
    flonkit::CommandLine line = ParseCommandLine({"--screenshot", shot.string()});
    ASSERT_EQ(line.status, CommandLineStatus::Run) << line.text;
    EXPECT_EQ(line.options.screenshot, shot);
    EXPECT_EQ(line.options.screenshotAt, 0) << "without --screenshot-at the first frame is taken";
    EXPECT_FALSE(std::filesystem::exists(shot)) << "the check left an empty file";

    // An older picture at that path stays as it was until the new one is written.
    std::ofstream(shot) << "an older picture";
    auto size = std::filesystem::file_size(shot);
    EXPECT_EQ(ParseCommandLine({"--screenshot", shot.string(), "--screenshot-at", "3"}).status, CommandLineStatus::Run);
    EXPECT_EQ(std::filesystem::file_size(shot), size);
}

TEST(CommandLine, HelpAndVersionAreShownAndExitZero) {
    for (const char* flag : {"--help", "--version"}) {
        SCOPED_TRACE(flag);
        flonkit::CommandLine line = ParseCommandLine({flag});
        EXPECT_EQ(line.status, CommandLineStatus::Shown);
        EXPECT_EQ(line.exitCode, 0);
        EXPECT_NE(line.text.find("flonkit"), std::string::npos) << line.text;
    }
}

}  // namespace
