#include "app/Config.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using flonkit::AdFill;
using flonkit::ConfigError;
using flonkit::ConfigResult;
using flonkit::GameConfig;
using flonkit::ParseConfig;

const fs::path kExample = fs::path(__FILE__).parent_path().parent_path().parent_path() / "tools" / "config.example.json";

TEST(Config, RefusesAFaultyFileNamingTheKeyAndWhatWasExpected) {
    struct Case {
        const char* text;
        ConfigError error;
        std::vector<const char*> fragments;
    };
    const std::vector<Case> cases = {
        {"{\n  \"store\": {\n    \"androidPage\": \"\",\n  }\n}", ConfigError::NotJson, {"not valid JSON", "line 4"}},
        {"", ConfigError::NotJson, {"line 1"}},
        {R"({"desktop": {"ads": {"loadLatency": 1e999}}})", ConfigError::NotJson, {"not valid JSON", "1e999"}},
        {R"({"desktop": {"ads": {"fill": "never", "fill": "always"}}})", ConfigError::NotJson,
         {"desktop.ads.fill", "given twice"}},
        {"[1, 2]", ConfigError::WrongType, {"JSON object at the top level", "a list"}},
        {R"({"store": "https://play.example"})", ConfigError::WrongType, {"store: expected an object"}},
        {R"({"desktop": {"ads": {"loadLatency": "fast"}}})", ConfigError::WrongType,
         {"desktop.ads.loadLatency", "a number of seconds from 0 to 600", "\"fast\""}},
        {R"({"desktop": {"ads": {"startupLatency": -1}}})", ConfigError::OutOfRange,
         {"desktop.ads.startupLatency", "from 0 to 600", "got -1"}},
        {R"({"desktop": {"gamesService": {"signInSucceeds": "yes"}}})", ConfigError::WrongType,
         {"desktop.gamesService.signInSucceeds", "true or false"}},
        {R"({"networkTime": {"port": 0}})", ConfigError::OutOfRange, {"networkTime.port", "from 1 to 65535"}},
        {R"({"networkTime": {"port": 18446744073709551615}})", ConfigError::OutOfRange, {"networkTime.port"}},
        {R"({"networkTime": {"port": 12.5}})", ConfigError::WrongType, {"networkTime.port", "a whole number"}},
        {R"({"networkTime": {"host": "time server; rm -rf"}})", ConfigError::BadForm, {"networkTime.host", "host name"}},
        {R"({"networkTime": {"dateUrl": "javascript:void 0"}})", ConfigError::BadForm,
         {"networkTime.dateUrl", "an http(s) address"}},
        {R"({"networkTime": {"dateUrl": "time.example"}})", ConfigError::BadForm, {"networkTime.dateUrl"}},
        {R"({"desktop": {"ads": {"fil": "always"}}})", ConfigError::UnknownKey,
         {"desktop.ads.fil", "unknown key", "loadLatency, startupLatency, fill"}},
        {R"({"GAME_IDENTIFER": "com.example.flonkit"})", ConfigError::UnknownKey, {"GAME_IDENTIFER", "unknown key"}},
        {R"({"gamesService": {"achievements": {"ACHIEVEMENT13_50KPOINTS": "CgkIexample0EAIQDA"}}})",
         ConfigError::UnknownKey, {"gamesService.achievements.ACHIEVEMENT13_50KPOINTS"}},
        {R"({"desktop": {"ads": {"fill": "sometimes"}}})", ConfigError::BadForm,
         {"desktop.ads.fill", R"("always", "never" or {"failTimes": N})", "\"sometimes\""}},
        {R"({"desktop": {"ads": {"fill": 3}}})", ConfigError::WrongType, {"desktop.ads.fill", "got 3"}},
        {R"({"desktop": {"ads": {"fill": {}}}})", ConfigError::BadForm, {"desktop.ads.fill", "got {}"}},
        {R"({"desktop": {"ads": {"fill": {"failTimes": -2}}}})", ConfigError::OutOfRange,
         {"desktop.ads.fill.failTimes", "a whole number from 0"}},
        {R"({"desktop": {"ads": {"fill": {"failTimes": 2, "then": "never"}}}})", ConfigError::UnknownKey,
         {"desktop.ads.fill.then"}},
        {R"({"GAME_IDENTIFIER": "flonkit"})", ConfigError::BadForm, {"GAME_IDENTIFIER", "reverse-domain"}},
        {R"({"GAME_IDENTIFIER": "com.example.flonkit&x=1"})", ConfigError::BadForm, {"GAME_IDENTIFIER"}},
        {R"({"store": {"androidPage": "https://play.example/store/apps/details"}})", ConfigError::BadForm,
         {"store.androidPage", "{id}"}},
        {R"({"store": {"iosPage": "ftp://apps.example/us/app/id1"}})", ConfigError::BadForm, {"store.iosPage", "http(s)"}},
        {R"({"catalogueServer": "games.example"})", ConfigError::BadForm, {"catalogueServer", "http(s) base address"}},
        {R"({"catalogueServer": "https://games.example/?q=1"})", ConfigError::BadForm, {"catalogueServer"}},
        {R"({"catalogueServer": "https://games.example:70000"})", ConfigError::BadForm, {"catalogueServer"}},
        {R"({"adUnits": {"rewarded": "1000000003"}})", ConfigError::BadForm, {"adUnits.rewarded", "ad unit identifier"}},
        {R"({"gamesService": {"leaderboard": "CgkIexample"}})", ConfigError::BadForm, {"gamesService.leaderboard", "18"}},
        {R"({"desktop": {"urlOpener": {"command": ""}}})", ConfigError::BadForm, {"desktop.urlOpener.command"}},
        {R"({"desktop": {"popups": {"toastSeconds": 0}}})", ConfigError::OutOfRange, {"desktop.popups.toastSeconds"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ConfigResult result = ParseConfig(c.text, "/home/player/flonkit.json");
        EXPECT_EQ(result.error, c.error);
        EXPECT_FALSE(result.Ok());
        EXPECT_TRUE(result.message.starts_with("/home/player/flonkit.json")) << result.message;
        for (const char* fragment : c.fragments)
            EXPECT_NE(result.message.find(fragment), std::string::npos) << result.message << "\n  lacks: " << fragment;
    }
    EXPECT_EQ(ParseConfig(cases[0].text, "x.json").line, 4);
}

TEST(Config, AFileRefusedPartWayGivesNoneOfItsValues) {
    ConfigResult result =
        ParseConfig(R"({"GAME_IDENTIFIER": "org.half.way", "networkTime": {"host": "time.example", "port": -5}})", "f");
    EXPECT_EQ(result.error, ConfigError::OutOfRange);
    EXPECT_EQ(result.config.gameIdentifier, GameConfig{}.gameIdentifier);
    EXPECT_EQ(result.config.networkTime.host, "");
}

TEST(Config, TheDefaultsReachNoServer) {
    for (const char* text : {"{}", R"({"desktop": {}, "store": {}})"}) {
        ConfigResult result = ParseConfig(text, "empty.json");
        ASSERT_TRUE(result.Ok()) << result.message;
        const GameConfig& c = result.config;
        EXPECT_EQ(c.store.androidPage, "");
        EXPECT_EQ(c.store.iosPage, "");
        EXPECT_EQ(c.catalogueServer, "");
        EXPECT_EQ(c.networkTime.host, "");
        EXPECT_EQ(c.networkTime.port, 123);
        EXPECT_EQ(c.networkTime.dateUrl, "");
        EXPECT_EQ(c.desktop.urlOpener.command, "xdg-open");
        EXPECT_EQ(c.desktop.ads.fill.kind, AdFill::Kind::Always);
        EXPECT_TRUE(c.desktop.gamesService.signInSucceeds);
        EXPECT_FALSE(c.desktop.gamesService.leaderboardLoadFails);
    }
    // The built-in values are themselves valid: written into a file they read back unchanged.
    GameConfig d;
    std::string text = R"({"GAME_IDENTIFIER": ")" + d.gameIdentifier + R"(", "adUnits": {"banner": ")" +
                       d.adUnits.banner + R"(", "interstitial": ")" + d.adUnits.interstitial + R"(", "rewarded": ")" +
                       d.adUnits.rewarded + R"("}, "gamesService": {"leaderboard": ")" + d.gamesService.leaderboard +
                       R"(", "achievements": {")" + flonkit::kAchievementNames[11] + R"(": ")" +
                       d.gamesService.achievements[11] + R"("}}})";
    ConfigResult again = ParseConfig(text, "defaults.json");
    EXPECT_TRUE(again.Ok()) << again.message;
}

TEST(Config, TheExampleFileSetsEveryKey) {
    ConfigResult result = flonkit::LoadConfigFile(kExample);
    ASSERT_TRUE(result.Ok()) << result.message;
    EXPECT_EQ(result.file, kExample);
    const GameConfig& c = result.config;
    EXPECT_EQ(c.gameIdentifier, "com.example.flonkit.beta");
    EXPECT_EQ(c.store.androidPage, "https://play.example/store/apps/details?id={id}");
    EXPECT_EQ(c.store.iosPage, "https://apps.example/us/app/id1234567890");
    EXPECT_EQ(c.adUnits.banner, "ads-pub-1234567890123456/1000000001");
    EXPECT_EQ(c.adUnits.interstitial, "ads-pub-1234567890123456/1000000002");
    EXPECT_EQ(c.adUnits.rewarded, "ads-pub-1234567890123456/1000000003");
    EXPECT_EQ(c.gamesService.leaderboard, "CgkIexample0EAIQAA");
    EXPECT_EQ(c.gamesService.achievements.front(), "CgkIexample0EAIQAQ");
    EXPECT_EQ(c.gamesService.achievements[6], "CgkIexample0EAIQBw");
    EXPECT_EQ(c.gamesService.achievements.back(), "CgkIexample0EAIQDA");
    EXPECT_EQ(c.catalogueServer, "https://games.example");
    EXPECT_EQ(c.networkTime.host, "time.example");
    EXPECT_EQ(c.networkTime.port, 1123);
    EXPECT_EQ(c.networkTime.dateUrl, "https://time.example/now");
    EXPECT_EQ(c.desktop.ads.loadLatency, 2.5);
    EXPECT_EQ(c.desktop.ads.startupLatency, 12);
    EXPECT_EQ(c.desktop.ads.fill.kind, AdFill::Kind::FailTimes);
    EXPECT_EQ(c.desktop.ads.fill.failTimes, 3);
    EXPECT_FALSE(c.desktop.gamesService.signInSucceeds);
    EXPECT_TRUE(c.desktop.gamesService.leaderboardLoadFails);
    EXPECT_EQ(c.desktop.gamesService.latency, 1.5);
    EXPECT_EQ(c.desktop.popups.toastSeconds, 3.5);
    EXPECT_FALSE(c.desktop.notifications.toasts);
    EXPECT_EQ(c.desktop.share.directory, "/tmp/flonkit-shared");
    EXPECT_EQ(c.desktop.urlOpener.command, "sensible-browser");
    // Each achievement has its own identifier: none was read into another's place.
    for (std::size_t i = 0; i < c.gamesService.achievements.size(); ++i)
        for (std::size_t j = i + 1; j < c.gamesService.achievements.size(); ++j)
            EXPECT_NE(c.gamesService.achievements[i], c.gamesService.achievements[j]) << i << " " << j;
}

TEST(Config, AcceptsEveryFillFormAndTheUsualAddresses) {
    struct Case {
        const char* fill;
        AdFill::Kind kind;
        int failTimes;
    };
    for (auto [fill, kind, failTimes] : {Case{R"("always")", AdFill::Kind::Always, 0},
                                         {R"("never")", AdFill::Kind::Never, 0},
                                         {R"({"failTimes": 0})", AdFill::Kind::FailTimes, 0},
                                         {R"({"failTimes": 40})", AdFill::Kind::FailTimes, 40}}) {
        SCOPED_TRACE(fill);
        ConfigResult result = ParseConfig(std::string(R"({"desktop": {"ads": {"fill": )") + fill + "}}}", "f");
        ASSERT_TRUE(result.Ok()) << result.message;
        EXPECT_EQ(result.config.desktop.ads.fill.kind, kind);
        EXPECT_EQ(result.config.desktop.ads.fill.failTimes, failTimes);
    }
    for (const char* text : {
             R"({"networkTime": {"host": "192.0.2.1"}})",
             R"({"networkTime": {"host": "::1"}})",
             R"({"networkTime": {"host": "ntp.example-time.net"}})",
             R"({"GAME_IDENTIFIER": "org.example_games.Flonkit2"})",
             R"({"adUnits": {"banner": "pub-9/0"}})",
             R"({"store": {"androidPage": "http://localhost:8000/details?id={id}&hl=en"}})",
             R"({"gamesService": {"achievements": {"ACHIEVEMENT5_SILVER10": "Cg_kI-example0EAIQ"}}})",
         }) {
        ConfigResult accepted = ParseConfig(text, "f");
        EXPECT_TRUE(accepted.Ok()) << accepted.message;
    }
    ConfigResult server = ParseConfig(R"({"catalogueServer": "http://127.0.0.1:8080/"})", "f");
    ASSERT_TRUE(server.Ok()) << server.message;
    EXPECT_EQ(server.config.catalogueServer, "http://127.0.0.1:8080");
}

// A home and a config folder of the test's own, with the variables pointing at them.
class ConfigFolders : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("flonkit-config-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"})
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
        setenv("HOME", (root_ / "home").c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        for (auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
        fs::remove_all(root_);
    }
    fs::path Write(const fs::path& relative, const std::string& text) {
        fs::path file = root_ / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
        return file;
    }
    fs::path root_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(ConfigFolders, WithoutAFileTheDefaultsAreUsed) {
    ConfigResult result = flonkit::LoadConfig();
    ASSERT_TRUE(result.Ok()) << result.message;
    EXPECT_TRUE(result.file.empty());
    EXPECT_EQ(flonkit::DefaultConfigFile(), root_ / "home/.config/flonkit/config.json");
}

TEST_F(ConfigFolders, FindsTheFileUnderXdgConfigHomeOrElseTheHomeFolder) {
    fs::path inHome = Write("home/.config/flonkit/config.json", R"({"GAME_IDENTIFIER": "org.home.flonkit"})");
    fs::path inXdg = Write("xdg/flonkit/config.json", R"({"GAME_IDENTIFIER": "org.xdg.flonkit"})");
    ConfigResult home = flonkit::LoadConfig();
    EXPECT_EQ(home.file, inHome);
    EXPECT_EQ(home.config.gameIdentifier, "org.home.flonkit");

    setenv("XDG_CONFIG_HOME", (root_ / "xdg").c_str(), 1);
    ConfigResult xdg = flonkit::LoadConfig();
    EXPECT_EQ(xdg.file, inXdg);
    EXPECT_EQ(xdg.config.gameIdentifier, "org.xdg.flonkit");

    // A file named on the command line wins over both.
    fs::path named = Write("named.json", R"({"GAME_IDENTIFIER": "org.named.flonkit"})");
    EXPECT_EQ(flonkit::LoadConfig(named).config.gameIdentifier, "org.named.flonkit");

    // An XDG folder without the file means the defaults, not the home folder's file.
    setenv("XDG_CONFIG_HOME", (root_ / "elsewhere").c_str(), 1);
    ConfigResult none = flonkit::LoadConfig();
    EXPECT_TRUE(none.Ok());
    EXPECT_TRUE(none.file.empty());
    EXPECT_EQ(none.config.gameIdentifier, GameConfig{}.gameIdentifier);
}

TEST_F(ConfigFolders, ANamedFileMustExistAndAFoundOneMustBeRight) {
    ConfigResult missing = flonkit::LoadConfig(root_ / "nowhere.json");
    EXPECT_EQ(missing.error, ConfigError::Missing);
    EXPECT_NE(missing.message.find("nowhere.json"), std::string::npos);

    fs::create_directories(root_ / "folder.json");
    EXPECT_EQ(flonkit::LoadConfig(root_ / "folder.json").error, ConfigError::Unreadable);

    fs::path broken = Write("home/.config/flonkit/config.json", R"({"desktop": {"ads": {"fill": "maybe"}}})");
    ConfigResult found = flonkit::LoadConfig();
    EXPECT_EQ(found.error, ConfigError::BadForm);
    EXPECT_NE(found.message.find(broken.string() + ": desktop.ads.fill"), std::string::npos) << found.message;
}

}  // namespace
