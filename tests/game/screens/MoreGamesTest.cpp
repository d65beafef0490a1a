#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/Replay.h"
#include "engine/core/Simulation.h"
#include "engine/time/DateText.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/SettingsKeys.h"
#include "game/core/XmlRecords.h"
#include "game/scene/GameScene.h"
#include "game/screens/Screens.h"
#include "game/screens/TellwickGame.h"
#include "platform/net/DesktopHttp.h"
#include "platform/net/ScriptedHttp.h"
#include "platform/url/ScriptedUrlOpener.h"
#include "support/Click.h"
#include "support/IconBytes.h"
#include "support/LocalHttpServer.h"
#include "support/Screens.h"
#include "support/TempDir.h"
#include "support/WebBuild.h"

namespace flonkit {
namespace {

using namespace std::chrono_literals;
using Records = std::vector<TellwickGameData>;
using testing_support::JpegBytes;
using testing_support::PngBytes;

constexpr engine::DateTime kLaunch = engine::MakeDate(2026, 3, 1, 12);
constexpr const char* kOwnId = "com.example.flonkit";

Records Games(int count, int own = 0, const std::string& imageBase = "https://img.test/") {
    Records records;
    for (int i = 0; i < count; ++i)
        records.push_back({.Index = 50 + i,
                           .ID = i < own ? kOwnId : "com.other.g" + std::to_string(i),
                           .Name = "Game " + std::to_string(i),
                           .ImageUrl = imageBase + std::to_string(i) + (i % 2 ? ".jpg" : ".png"),
                           .MarketUrl = "https://store.test/g" + std::to_string(i)});
    return records;
}

// The game with a fresh cached catalogue, launched `launches` times before this one.
struct MoreGamesGame {
    explicit MoreGamesGame(const Records& cached, int launchesBefore = 0, bool realHttp = false, int rateAt = 0) {
        if (realHttp)
            http = &sim.GetEngine().AddSystem<platform::DesktopHttp>(sim.GetEngine());
        else
            scripted = &sim.GetEngine().AddSystem<platform::ScriptedHttp>(sim.GetEngine());
        sim.GetClock().Set(kLaunch, 0);
        if (!cached.empty()) {
            sim.Store().SetText(keys::kTellwickGamesServerData, SerializeObject(cached));
            sim.Store().SetText(keys::kLastServerRefresh, engine::FormatDateText(kLaunch - 1h));
        }
        if (launchesBefore) sim.Store().SetInt(keys::kGameStartCount, launchesBefore);
        if (rateAt) sim.Store().SetInt(keys::kNextRatePopupTarget, rateAt);
        GameConfig config;
        config.catalogueServer = "https://games.test";
        game = &BuildGameScene(sim.GetEngine(), config);
        sim.Step(1);
        if (!http) http = scripted;
    }
    MoreGamesCanvas& Screen() { return *game->canvasManager->MoreGamesCanvas; }
    // Opens the screen by the home screen's button, as a player does.
    void Open() {
        sim.RunFor(2.7);
        ASSERT_TRUE(testing_support::Press(sim, "HomeCanvas", "MoreGamesButton"));
        sim.RunFor(0.6);
        ASSERT_TRUE(Screen().IsOpen());
    }
    std::vector<engine::Vector2> Positions() {
        std::vector<engine::Vector2> out;
        for (TellwickGame* g : Screen().gamesList) out.push_back(g->Object().RequireComponent<engine::UiRect>().AnchoredPosition());
        return out;
    }
    float ContentHeight() { return Screen().contentPanel->RequireComponent<engine::UiRect>().sizeDelta.y; }
    const engine::Texture* Template() { return Screen().gameItemPrefab->FindChild("Icon")->RequireComponent<engine::UiImage>().sprite.get(); }

    engine::Simulation sim;
    platform::ScriptedHttp* scripted = nullptr;
    platform::Http* http = nullptr;
    GameManager* game = nullptr;
};

TEST(MoreGames, EntriesSitInTwoColumnsWithTheContentGrowingByRows) {
    struct Case {
        const char* what;
        Records records;
        std::vector<engine::Vector2> positions;
        float height;
    };
    Records noStore = Games(3);
    noStore[0].MarketUrl = "";
    noStore[1].MarketUrl.reset();
    noStore[2].ID = kOwnId;
    Records otherCase = Games(1);
    otherCase[0].ID = "COM.EXAMPLE.FLONKIT";
    const Case cases[] = {
        {"five, one of them this game", Games(5, 1), {{-80, 0}, {80, 0}, {-80, -175}, {80, -175}}, 420},
        {"seven", Games(7),
         {{-80, 0}, {80, 0}, {-80, -175}, {80, -175}, {-80, -350}, {80, -350}, {-80, -525}}, 700},
        {"none to show", noStore, {}, 420},
        {"an identifier in other letters is another game", otherCase, {{-80, 0}}, 420},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MoreGamesGame g(c.records);
        g.Open();
        EXPECT_EQ(g.Positions(), c.positions);
        EXPECT_EQ(g.ContentHeight(), c.height);
        for (std::size_t i = 0; i < g.Screen().gamesList.size(); ++i) {
            const TellwickGame& entry = *g.Screen().gamesList[i];
            EXPECT_EQ(entry.Data.Index, static_cast<int>(i)) << "the shown position";
            EXPECT_EQ(entry.NameText->Text(), *entry.Data.Name);
            EXPECT_TRUE(testing_support::Visible(const_cast<engine::GameObject*>(&entry.Object())));
        }
    }
}

TEST(MoreGames, TheListIsBuiltOnceAndAnEmptyOpeningTriesAgain) {
    MoreGamesGame g({});
    ASSERT_EQ(g.scripted->requests.size(), 1u) << "the first launch fetches";
    g.Screen().Show();
    g.sim.RunFor(0.6);
    EXPECT_TRUE(g.Screen().gamesList.empty());
    EXPECT_EQ(g.ContentHeight(), 420);
    g.Screen().Close_Click();
    g.scripted->Answer(g.scripted->requests[0].handle, 200, R"({"List":[{"Name":"A","MarketUrl":"https://m/a"}]})");
    g.sim.RunFor(1.2);
    g.Screen().Show();
    g.sim.RunFor(0.6);
    ASSERT_EQ(g.Screen().gamesList.size(), 1u);
    // A newer catalogue does not rebuild the list.
    g.sim.Store().SetText(keys::kTellwickGamesServerData, SerializeObject(Games(4)));
    g.Screen().Close_Click();
    g.sim.RunFor(1.2);
    g.Screen().Show();
    g.sim.RunFor(0.6);
    EXPECT_EQ(g.Screen().gamesList.size(), 1u);
}

TEST(MoreGames, ATapOpensTheGamesStorePageAndCloseTakesTheScreenAway) {
    Records records = Games(2);
    records[1].MarketUrl = "javascript:alert(1)";
    MoreGamesGame g(records);
    g.Open();
    auto& opener = static_cast<platform::ScriptedUrlOpener&>(*g.sim.GetEngine().GetSystem<platform::UrlOpener>());
    for (TellwickGame* entry : g.Screen().gamesList)
        testing_support::Click(g.sim, testing_support::CentreOf(g.sim, entry->Object()));
    EXPECT_EQ(opener.requested, (std::vector<std::string>{"https://store.test/g0", "javascript:alert(1)"}));
    EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://store.test/g0"}));
    ASSERT_TRUE(testing_support::Press(g.sim, "MoreGamesCanvas", "CloseButton"));
    g.sim.RunFor(1.1);
    EXPECT_FALSE(g.Screen().Object().ActiveSelf());
    EXPECT_TRUE(g.game->canvasManager->HomeCanvas->ReceivesInput());
}

TEST(MoreGames, OnlyGoodIconsReplaceTheTemplatePicture) {
    Records records = Games(5);
    records[3].ImageUrl = "file:///etc/hostname";
    records[4].ImageUrl = "javascript:alert(1)";
    MoreGamesGame g(records);
    g.Open();
    // The two addresses that are not web addresses are never asked for.
    ASSERT_EQ(g.scripted->requests.size(), 3u);
    g.scripted->Answer(g.scripted->Latest("https://img.test/0.png"), 200, PngBytes(48, 48));
    g.scripted->Answer(g.scripted->Latest("https://img.test/1.jpg"), 200, JpegBytes(40, 40));
    g.scripted->Answer(g.scripted->Latest("https://img.test/2.png"), 404, PngBytes(48, 48));
    g.sim.Step(3);
    std::vector<int> widths;
    for (TellwickGame* entry : g.Screen().gamesList)
        widths.push_back(entry->IconImage->sprite.get() == g.Template() ? 0 : entry->IconImage->sprite->Width());
    EXPECT_EQ(widths, (std::vector<int>{48, 40, 0, 0, 0}));
}

TEST(MoreGames, AnIconComingAfterTheScreenClosedIsDropped) {
    MoreGamesGame g(Games(2));
    g.Open();
    ASSERT_TRUE(testing_support::Press(g.sim, "MoreGamesCanvas", "CloseButton"));
    g.sim.RunFor(1.1);
    EXPECT_EQ(g.http->Open(), 0u) << "the icon downloads ended with the screen";
    g.scripted->Answer(g.scripted->Latest("https://img.test/0.png"), 200, PngBytes(48, 48));
    g.sim.Step(2);
    g.Screen().Show();
    g.sim.RunFor(0.6);
    EXPECT_EQ(g.Screen().gamesList[0]->IconImage->sprite.get(), g.Template());
    EXPECT_EQ(g.scripted->requests.size(), 2u) << "and they are not asked for again";
}

TEST(MoreGames, ALaterLaunchWithGamesToOfferOpensTheScreenBeforeThePlayButtonComes) {
    struct Case {
        const char* what;
        Records cached;
        int launchesBefore;
        int rateAt;  // the launch the rate prompt comes at
        bool opens;
    };
    for (const Case& c : {Case{"a later launch", Games(2), 1, 100, true}, Case{"the first launch", Games(2), 0, 100, false},
                          Case{"the rate prompt's launch", Games(2), 1, 2, false},
                          Case{"nothing to offer", {}, 3, 100, false}}) {
        SCOPED_TRACE(c.what);
        MoreGamesGame g(c.cached, c.launchesBefore, false, c.rateAt);
        g.sim.RunFor(0.45);
        EXPECT_FALSE(g.Screen().Object().ActiveSelf());
        g.sim.RunFor(0.1);
        EXPECT_EQ(g.Screen().IsOpen(), c.opens);
        EXPECT_EQ(g.game->canvasManager->HomeCanvas->ReceivesInput(), !c.opens);
        g.sim.RunFor(1);
        EXPECT_EQ(testing_support::Visible(g.game->canvasManager->HomeCanvas->playButton) &&
                      testing_support::Press(g.sim, "HomeCanvas", g.game->canvasManager->HomeCanvas->playButton->Name()),
                  !c.opens)
            << "the play button takes taps only without the screen over it";
    }
}

TEST(MoreGames, NamesAreCheckedAndShortenedBeforeTheyAreDrawn) {
    struct Case {
        std::optional<std::string> name;
        std::string shown;
    };
    for (const Case& c : {Case{std::nullopt, ""}, {"Hop", "Hop"}, {"Sixteen letters!", "Sixteen letters!"},
                          {"Seventeen letters", "Seventeen letter..."},
                          {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                           "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
                           "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                           "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9..."},
                          {"Bad\xFF\x01", "Bad\xEF\xBF\xBD\xEF\xBF\xBD"},
                          {std::string(1 << 20, 'a'), std::string(16, 'a') + "..."}}) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(ShownName(c.name), c.shown);
    }
}

}  // namespace
}  // namespace flonkit

namespace flonkit {
namespace {

std::vector<int> IconWidths(MoreGamesGame& g) {
    std::vector<int> widths;
    for (TellwickGame* entry : g.Screen().gamesList)
        widths.push_back(entry->IconImage->sprite.get() == g.Template() ? 0 : entry->IconImage->sprite->Width());
    return widths;
}

// Icons from a real server on loopback, recorded as they came, then given back by a replay
// that has no network at all: the same frames reach the same state.
TEST(MoreGames, ASessionWithIconsFromARealServerReplaysToTheSameState) {
    SKIP_WITHOUT(testing_support::kNoDownloads);
    testing_support::TempDir folder("icons");
    std::filesystem::create_directories(folder.path / "icons");
    std::string png = PngBytes(200, 200);  // more than one chunk of answer
    std::ofstream(folder.path / "icons/0.png", std::ios::binary) << png;
    std::ofstream(folder.path / "icons/1.jpg", std::ios::binary) << JpegBytes(64, 64);
    std::ofstream(folder.path / "icons/2.png", std::ios::binary) << png.substr(0, 100);
    testing_support::LocalHttpServer server(folder.path);
    Records records = Games(4, 0, server.Url("/icons/"));  // the fourth icon is missing: a 404

    Recording recording;
    std::uint64_t recordedHash = 0;
    std::int64_t frames = 0;
    std::vector<int> widths;
    {
        MoreGamesGame g(records, 0, true);
        platform::Mailbox::Of(g.sim.GetEngine()).onDelivered = [&](std::int64_t frame, const platform::Answer& a) {
            recording.answers.push_back({frame, a});
        };
        g.Open();
        auto until = std::chrono::steady_clock::now() + 5s;
        while (g.http->Open() > 0 && std::chrono::steady_clock::now() < until) {
            g.sim.Step(1);
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_EQ(g.http->Open(), 0u);
        g.sim.Step(10);
        recordedHash = g.sim.StateHash();
        frames = g.sim.GetEngine().GetTime().FrameCount();
        widths = IconWidths(g);
    }
    EXPECT_EQ(widths, (std::vector<int>{200, 64, 0, 0}));
    EXPECT_TRUE(std::any_of(recording.answers.begin(), recording.answers.end(), [](const Recording::Answer& a) {
        return a.answer.text.size() == platform::Http::kChunkBytes;
    })) << "the PNG came in more than one chunk";

    testing_support::TempDir temp("replay");
    recording.AddFrames(frames, 1.0f / 120);
    ASSERT_EQ(SaveRecording(recording, temp.path / "rec"), ReplayError::None);
    Recording loaded;
    ASSERT_EQ(LoadRecording(temp.path / "rec", loaded), ReplayError::None);
    ASSERT_EQ(loaded.answers.size(), recording.answers.size());

    MoreGamesGame replay(records);
    auto& mailbox = platform::Mailbox::Of(replay.sim.GetEngine());
    mailbox.StartReplay();
    for (const Recording::Answer& a : loaded.answers) mailbox.Schedule(a.frame, a.answer);
    replay.Open();
    replay.sim.Step(frames - replay.sim.GetEngine().GetTime().FrameCount());
    EXPECT_EQ(IconWidths(replay), widths);
    EXPECT_EQ(replay.sim.StateHash(), recordedHash);
}

}  // namespace
}  // namespace flonkit
