#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Simulation.h"
#include "engine/time/DateText.h"
#include "game/core/CatalogueReply.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/SettingsKeys.h"
#include "game/core/XmlRecords.h"
#include "game/scene/GameScene.h"
#include "platform/net/DesktopHttp.h"
#include "platform/net/ScriptedHttp.h"
#include "support/Catalogue.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "support/WebBuild.h"

namespace flonkit {
namespace {

using namespace std::chrono_literals;
using testing_support::CatalogueJson;
using Records = std::vector<TellwickGameData>;

constexpr engine::DateTime kLaunch = engine::MakeDate(2026, 3, 1, 12);
constexpr const char* kServer = "https://games.test";
const std::string kApi = std::string(kServer) + "/api/games/getTellwickGameData/android/";

TEST(CatalogueReply, ReadsTheServersFormAndRefusesOtherShapes) {
    CatalogueReply five = ReadCatalogueReply(CatalogueJson(5, 1));
    ASSERT_EQ(five.error, CatalogueError::None);
    ASSERT_EQ(five.pack.List.size(), 5u);
    EXPECT_EQ(five.pack.ID, "pack");
    EXPECT_EQ(five.pack.List[1], (TellwickGameData{.Index = 91, .ID = "com.other.game1", .Name = "Game 1",
                                                   .Platform = "android", .ImageUrl = "",
                                                   .MarketUrl = "https://store.test/com.other.game1"}));

    CatalogueReply sparse = ReadCatalogueReply(R"({"List":[{"name":"x","Name":null,"Extra":[1],"MarketUrl":"m"}],"ID":7})");
    ASSERT_EQ(sparse.error, CatalogueError::None);
    EXPECT_EQ(sparse.pack.List.at(0), (TellwickGameData{.MarketUrl = "m"})) << "names match exactly; null is none";

    struct Case {
        const char* text;
        CatalogueError error;
    };
    for (auto c : {Case{"", CatalogueError::NotJson},
                   {"<html>502</html>", CatalogueError::NotJson},
                   {R"({"List":[)", CatalogueError::NotJson},
                   {R"({"List":["\ud800"]})", CatalogueError::NotJson},
                   {"[]", CatalogueError::NoList},
                   {R"({"ID":"x"})", CatalogueError::NoList},
                   {R"({"list":[]})", CatalogueError::NoList},
                   {R"({"List":null})", CatalogueError::NoList},
                   {R"({"List":{"Name":"a"}})", CatalogueError::NoList},
                   {R"({"List":[1]})", CatalogueError::BadRecord},
                   {R"({"List":[{"Name":5}]})", CatalogueError::BadRecord},
                   {R"({"List":[{"Index":"3"}]})", CatalogueError::BadRecord},
                   {R"({"List":[{"Index":1.5}]})", CatalogueError::BadRecord},
                   {R"({"List":[{"Index":4294967296}]})", CatalogueError::BadRecord}}) {
        SCOPED_TRACE(c.text);
        CatalogueReply read = ReadCatalogueReply(c.text);
        EXPECT_EQ(read.error, c.error);
        EXPECT_TRUE(read.pack.List.empty());
    }
}

// The game with a scripted HTTP service, launched at kLaunch on a store prepared beforehand.
struct CatalogueGame {
    explicit CatalogueGame(std::string server = kServer,
                           const std::function<void(engine::SettingsStore&)>& before = {}) {
        http = &sim.GetEngine().AddSystem<platform::ScriptedHttp>(sim.GetEngine());
        sim.GetClock().Set(kLaunch, 0);
        if (before) before(sim.Store());
        GameConfig config;
        config.catalogueServer = std::move(server);
        game = &BuildGameScene(sim.GetEngine(), config);
        sim.Step(1);
    }
    DataManager& Data() { return *game->dataManager; }
    std::string Stored(std::string_view key) { return std::string(sim.Store().GetText(key).value_or("(none)")); }
    engine::DateTime StoredRefresh() { return *engine::ParseDateText(Stored(keys::kLastServerRefresh)); }
    Records Cached() {
        return DeSerializeObject<Records>(Stored(keys::kTellwickGamesServerData)).value;
    }
    // Answers the latest catalogue request and lets the reply arrive.
    void Reply(int status, const std::string& body) {
        ASSERT_FALSE(http->requests.empty());
        http->Answer(http->requests.back().handle, status, body);
        sim.Step(2);
    }
    void ClockAt(engine::DateTime t) { sim.GetClock().Set(t, 0); }

    engine::Simulation sim;
    platform::ScriptedHttp* http = nullptr;
    GameManager* game = nullptr;
};

void StoreFreshCatalogue(engine::SettingsStore& store, const Records& records, engine::DateTime when) {
    store.SetText(keys::kTellwickGamesServerData, SerializeObject(records));
    store.SetText(keys::kLastServerRefresh, engine::FormatDateText(when));
}

TEST(Catalogue, FirstLaunchFetchesAndOffersTheGamesOnlyOnceTheyCome) {
    CatalogueGame g;
    ASSERT_EQ(g.http->requests.size(), 1u);
    EXPECT_EQ(g.http->requests[0].request.url, kApi);
    EXPECT_EQ(g.StoredRefresh(), kLaunch) << "set when the download starts";
    EXPECT_FALSE(g.Data().IsMoreGamesDataReady());
    g.sim.RunFor(3);
    g.ClockAt(kLaunch + 5min);
    g.Reply(200, CatalogueJson(5, 1));
    EXPECT_TRUE(g.Data().IsMoreGamesDataReady());
    EXPECT_EQ(g.Cached().size(), 5u);
    EXPECT_EQ(g.StoredRefresh(), kLaunch) << "not moved by the success";
    EXPECT_FALSE(g.Data().Refreshing());
}

TEST(Catalogue, WhatEachReplyLeavesBehind) {
    struct Case {
        const char* what;
        int status;  // 0: the transfer failed
        std::string body;
        bool ready;
        std::size_t cached;
        engine::DateTime refresh;  // the reply comes an hour after launch
    };
    const engine::DateTime failedAt = kLaunch + 1h - 48h;
    const Case cases[] = {
        {"five games", 200, CatalogueJson(5, 1), true, 5, kLaunch},
        {"seven games", 200, CatalogueJson(7), true, 7, kLaunch},
        {"an empty list: nothing changes, no retry for three days", 200, R"({"ID":"p","List":[]})", false, 0, kLaunch},
        {"not JSON", 200, "<html>oops</html>", false, 0, failedAt},
        {"JSON of another shape", 200, R"([{"Name":"a"}])", false, 0, failedAt},
        {"a 404 with a catalogue in it", 404, CatalogueJson(2), false, 0, failedAt},
        {"a 500", 500, "", false, 0, failedAt},
        {"no reply", 0, "", false, 0, failedAt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CatalogueGame g;
        g.ClockAt(kLaunch + 1h);
        if (c.status)
            g.Reply(c.status, c.body);
        else {
            g.http->Fail(g.http->requests.back().handle, platform::HttpFailure::TimedOut);
            g.sim.Step(2);
        }
        EXPECT_EQ(g.Data().IsMoreGamesDataReady(), c.ready);
        EXPECT_EQ(g.Cached().size(), c.cached);
        EXPECT_EQ(g.StoredRefresh(), c.refresh);
    }
}

TEST(Catalogue, RefreshesThreeDaysAfterADownloadAndADayAfterAFailure) {
    struct Case {
        const char* what;
        int status;
        engine::DateTime next;  // the first moment a read starts another download
    };
    const engine::DateTime t = kLaunch + 2h;
    for (auto c : {Case{"after a success", 200, kLaunch + 72h}, Case{"after a failure", 404, t + 24h}}) {
        SCOPED_TRACE(c.what);
        CatalogueGame g;
        g.ClockAt(t);
        g.Reply(c.status, CatalogueJson(3));
        g.ClockAt(c.next);
        EXPECT_EQ(g.Data().ServerDataCache().size(), c.status == 200 ? 3u : 0u);
        EXPECT_EQ(g.http->requests.size(), 1u) << "not yet at the very moment";
        g.ClockAt(c.next + 1s);
        EXPECT_TRUE(g.Data().ServerDataCache().empty()) << "the old catalogue goes when the refresh starts";
        EXPECT_EQ(g.http->requests.size(), 2u);
        EXPECT_EQ(g.StoredRefresh(), c.next + 1s);
        EXPECT_TRUE(g.Data().Refreshing());
    }
}

TEST(Catalogue, AFreshCacheIsOfferedAtLaunchWithoutAsking) {
    Records cached = {{.ID = "com.other.a", .Name = "A", .MarketUrl = "https://m/a"}};
    CatalogueGame g(kServer, [&](engine::SettingsStore& s) { StoreFreshCatalogue(s, cached, kLaunch - 71h); });
    EXPECT_TRUE(g.http->requests.empty());
    EXPECT_TRUE(g.Data().IsMoreGamesDataReady());
    EXPECT_EQ(g.Data().ServerDataCache(), cached);
}

TEST(Catalogue, ADamagedCacheIsAnEmptyOneFetchedAgainAtOnce) {
    auto damage = [](engine::SettingsStore& s) {
        s.SetText(keys::kTellwickGamesServerData, "<ArrayOfTellwickGameData><TellwickGame");
        s.SetText(keys::kLastServerRefresh, engine::FormatDateText(kLaunch - 1h));
    };
    CatalogueGame g(kServer, damage);
    EXPECT_FALSE(g.Data().IsMoreGamesDataReady());
    ASSERT_EQ(g.http->requests.size(), 1u) << "not three days later";
    EXPECT_EQ(g.StoredRefresh(), kLaunch);
    EXPECT_EQ(g.Cached().size(), 0u);
    EXPECT_EQ(DeSerializeObject<Records>(g.Stored(keys::kTellwickGamesServerData)).error, XmlError::None);
    g.Reply(200, CatalogueJson(2));
    EXPECT_TRUE(g.Data().IsMoreGamesDataReady());

    CatalogueGame offline("", damage);
    EXPECT_TRUE(offline.http->requests.empty());
    EXPECT_EQ(DeSerializeObject<Records>(offline.Stored(keys::kTellwickGamesServerData)).error, XmlError::None);
}

TEST(Catalogue, NoServerConfiguredFetchesNothingAndWritesNothing) {
    CatalogueGame g("");
    g.sim.RunFor(1);
    EXPECT_TRUE(g.http->requests.empty());
    EXPECT_FALSE(g.sim.Store().Has(keys::kLastServerRefresh));
    EXPECT_FALSE(g.Data().IsMoreGamesDataReady());
}

TEST(Catalogue, AMissingRefreshTimeIsStoredAsTheZeroDate) {
    CatalogueGame g("");
    EXPECT_EQ(g.Data().LastServerRefresh(), engine::kMinDate);
    EXPECT_EQ(g.Stored(keys::kLastServerRefresh), "01/01/0001 00:00:00");
}

// The catalogue from a real server on loopback, each case under its own base address.
TEST(Catalogue, FromARealServer) {
    SKIP_WITHOUT(testing_support::kNoDownloads);
    testing_support::TempDir folder("catalogue");
    auto serve = [&](const std::string& name, const std::string& body) {
        auto dir = folder.path / name / "api/games/getTellwickGameData/android";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "index") << body;
    };
    serve("five", CatalogueJson(5, 1));
    serve("seven", CatalogueJson(7));
    serve("empty", R"({"ID":"p","List":[]})");
    serve("text", "Service Unavailable");
    serve("shape", R"({"ID":"p","Games":[]})");
    std::string huge = R"({"ID":")";
    huge.append(DataManager::kMostCatalogueBytes, 'x');
    serve("huge", huge + R"(","List":[]})");
    testing_support::LocalHttpServer server(folder.path);

    struct Case {
        std::string base;
        bool ready;
        std::size_t cached;
        bool failed;  // the retry moved a day forward
    };
    const Case cases[] = {
        {"/five", true, 5, false},
        {"/seven", true, 7, false},
        {"/empty", false, 0, false},
        {"/text", false, 0, true},
        {"/shape", false, 0, true},
        {"/missing", false, 0, true},
        {"/huge", false, 0, true},
        {"/slow/1500/five", false, 0, true},
        {"/loop", false, 0, true},
        {"/redirect?file:///etc/hostname", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        engine::Simulation sim;
        sim.GetEngine().AddSystem<platform::DesktopHttp>(sim.GetEngine());
        sim.GetClock().Set(kLaunch, 0);
        GameConfig config;
        config.catalogueServer = server.Url(c.base);
        GameManager& game = BuildGameScene(sim.GetEngine(), config);
        game.dataManager->catalogueTimeoutSeconds = 0.4f;
        sim.Step(1);
        ASSERT_TRUE(game.dataManager->Refreshing());
        EXPECT_EQ(game.dataManager->LastServerRefresh(), kLaunch);
        auto until = std::chrono::steady_clock::now() + 5s;
        while (game.dataManager->Refreshing() && std::chrono::steady_clock::now() < until) {
            sim.Step(1);
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_FALSE(game.dataManager->Refreshing());
        EXPECT_EQ(game.dataManager->IsMoreGamesDataReady(), c.ready);
        EXPECT_EQ(game.dataManager->ServerDataCache().size(), c.cached);
        EXPECT_EQ(game.dataManager->LastServerRefresh() < kLaunch - 24h, c.failed);
    }
}

}  // namespace
}  // namespace flonkit
