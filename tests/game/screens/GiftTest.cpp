// The gift screen as a player meets it: opened from the home screen's gift button, the time
// asked of the (scripted) time server and answered when the test says, taps anywhere.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "engine/ui/UI.h"
#include "game/core/DataManager.h"
#include "game/core/SettingsKeys.h"
#include "game/course/GemManager.h"
#include "game/screens/Screens.h"
#include "platform/net/ScriptedNetworkTime.h"
#include "support/HeadlessGame.h"
#include "support/TempDir.h"

namespace {

using namespace std::chrono_literals;
using engine::DateTime;
using flonkit::GiftCanvas;
using testing_support::FindOnScreen;
using testing_support::HeadlessGame;
using testing_support::Visible;

// A whole second, as dates are stored.
constexpr DateTime kLastGift = engine::MakeDate(2026, 1, 1, 11, 0, 0);

struct GiftGame : HeadlessGame {
    explicit GiftGame(engine::SimulationConfig config = {})
        : HeadlessGame(config), net(*Engine().GetSystem<platform::ScriptedNetworkTime>()),
          gift(*Game().canvasManager->GiftCanvas) {
        sim.RunFor(1);  // the home screen takes taps
    }

    flonkit::DataManager& Data() { return *Game().dataManager; }
    int Gems() { return Game().gemManager->GemCount(); }
    void Stored(int givenGifts, DateTime last) {
        gift.SetGivenGiftCount(givenGifts);
        gift.SetLastGivenGiftDate(last);
    }
    // The gift button pressed; the screen now waits for the network time.
    void Open() {
        ASSERT_TRUE(testing_support::Press(sim, "HomeCanvas", "GiftButton"));
        ASSERT_TRUE(gift.Waiting());
    }
    // The server's answer to the last query, delivered at the next frame.
    void Answer(DateTime time) {
        net.Give(net.LastQuery(), time);
        sim.Step(1);
    }
    void Fail() {
        net.Fail(net.LastQuery(), platform::NetworkTimeFailure::NoReply);
        sim.Step(1);
    }
    void OpenAt(DateTime networkTime) {
        Open();
        Answer(networkTime);
    }
    // A tap where no button of the home screen lies, should it be uncovered.
    void TapAnywhere() {
        sim.Tap({30, 480});
        sim.Step(2);
    }
    bool Shows(const char* name) { return Visible(FindOnScreen(sim, "GiftCanvas", name)); }
    std::string Countdown() { return gift.nextGiftTimeText->Text(); }

    platform::ScriptedNetworkTime& net;
    GiftCanvas& gift;
};

TEST(GiftScreen, TheWaitGrowsWithTheGiftsGivenAndCountsOnNetworkTime) {
    struct Case {
        int given;
        std::chrono::milliseconds interval;
    };
    for (auto [given, interval] : {Case{0, 15s}, {1, 5min}, {2, 15min}, {3, 30min}, {4, 1h}, {5, 6h}, {9, 6h}, {-1, 6h}}) {
        SCOPED_TRACE(given);
        for (auto [after, state] : {std::pair{0ms, 3}, {1000ms, 0}}) {
            GiftGame g;
            g.Stored(given, kLastGift);
            g.OpenAt(kLastGift + interval + after);
            EXPECT_EQ(g.gift.stateFlag, state) << "at the due time a gift is not yet due; a second later it is";
        }
    }
}

TEST(GiftScreen, TheCountdownShowsTheRemainingTimeInTheConstantForm) {
    struct Case {
        std::chrono::milliseconds remaining;  // when the answer comes
        const char* label;
    };
    for (auto [remaining, label] : {Case{12500ms, "Next Gift: 00:00:12"},
                                    {4min + 59300ms, "Next Gift: 00:04:59"},
                                    {24h + 2h + 3min + 500ms, "Next Gift: 1.02:03:"},
                                    {10 * 24h + 5h + 500ms, "Next Gift: 10.05:00"}}) {
        SCOPED_TRACE(label);
        GiftGame g;
        g.Stored(0, kLastGift);
        g.OpenAt(kLastGift + 15s - remaining);
        g.sim.Step(1);
        ASSERT_EQ(g.gift.stateFlag, 3);
        EXPECT_TRUE(g.Shows("NextGiftTimeText"));
        EXPECT_TRUE(g.Shows("ContinueText"));
        EXPECT_TRUE(g.Shows("NotAvailable"));
        EXPECT_FALSE(g.Shows("TopParts"));
        EXPECT_EQ(g.Countdown(), label);
    }
}

TEST(GiftScreen, ACountdownThatRunsOutStaysAtZeroUntilTheNextShowing) {
    GiftGame g;
    g.Stored(0, kLastGift);
    g.OpenAt(kLastGift + 13s);
    g.sim.RunFor(2.5);
    EXPECT_EQ(g.Countdown(), "Next Gift: 00:00:00");
    EXPECT_EQ(g.gift.stateFlag, 3);
    EXPECT_TRUE(g.net.queries.size() == 1) << "the countdown runs on the time fetched at showing";
}

TEST(GiftScreen, AFreshInstallCountsTheFirstGiftFromTheHomeScreensFirstShowing) {
    testing_support::TempDir dir;
    GiftGame g({.dataDir = dir.path});
    ASSERT_TRUE(g.Data().HasKey(flonkit::keys::kLastGivenGiftDate)) << "stored when the home screen first showed";
    DateTime first = g.gift.lastGivenGiftDate();
    EXPECT_LE(first, engine::MakeDate(2026, 1, 1, 12, 0, 0) + 50ms) << "the device's UTC time at launch";
    g.OpenAt(first + 2500ms);
    g.sim.Step(1);
    EXPECT_EQ(g.Countdown(), "Next Gift: 00:00:12");

    // An unreadable date counts as none, and the device's time replaces it at once.
    g.Data().SetString(flonkit::keys::kLastGivenGiftDate, "not a date", false);
    std::uint64_t flushes = g.sim.Store().Stats().flushes;
    EXPECT_EQ(g.gift.lastGivenGiftDate(), g.sim.GetClock().UtcNow());
    EXPECT_EQ(g.sim.Store().Stats().flushes, flushes + 1);
    EXPECT_FALSE(g.sim.Store().HasPending());
}

// The home screen's first showing stores the first gift's date to be written at once; on a
// fresh install the file is made only once the first frames are up, and the date is in it then.
TEST(GiftScreen, AFreshInstallsFirstGiftDateIsWrittenWhenItsFileIsMade) {
    testing_support::TempDir dir;
    const std::filesystem::path file = dir.path / "settings.db";
    HeadlessGame g({.dataDir = dir.path});  // (one frame stepped)
    ASSERT_TRUE(g.Game().dataManager->HasKey(flonkit::keys::kLastGivenGiftDate));
    EXPECT_FALSE(std::filesystem::exists(file)) << "SQLite worked before the first frame was shown";
    g.sim.Step(static_cast<int>(engine::Engine::kStoreFileFrame) - 1);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(g.sim.Store().HasPending()) << "the date waited for the file, and was written with it";
}

TEST(GiftScreen, ATapInTheFirstHalfSecondAfterTheAnswerDoesNotClose) {
    for (bool network : {true, false}) {
        SCOPED_TRACE(network ? "countdown" : "no network");
        GiftGame g;
        g.Stored(0, kLastGift);
        g.Open();
        g.sim.RunFor(2);  // the wait does not count towards the half second
        if (network)
            g.Answer(kLastGift + 5s);
        else
            g.Fail();
        ASSERT_EQ(g.gift.stateFlag, network ? 3 : 4);
        g.sim.RunFor(0.2);
        g.TapAnywhere();
        EXPECT_TRUE(g.gift.IsOpen());
        g.sim.RunFor(0.4);
        g.TapAnywhere();
        EXPECT_TRUE(g.gift.IsClosing());
        EXPECT_EQ(g.gift.darkPanelFade->alphaTarget, 0);
    }
}

TEST(GiftScreen, WithoutNetworkTimeGiftsAreNotAvailableAndNothingIsCounted) {
    GiftGame g;
    g.Stored(2, kLastGift);
    g.Open();
    g.Fail();
    EXPECT_EQ(g.gift.stateFlag, 4);
    EXPECT_TRUE(g.Shows("NotAvailableText"));
    EXPECT_TRUE(g.Shows("ContinueText"));
    EXPECT_TRUE(g.Shows("NotAvailable"));
    EXPECT_FALSE(g.Shows("NextGiftTimeText"));
    EXPECT_EQ(g.gift.givenGiftCount(), 2);
    EXPECT_EQ(g.gift.lastGivenGiftDate(), kLastGift);
    EXPECT_TRUE(g.gift.giftCanvasOpened());
}

TEST(GiftScreen, AnyTimeBefore1950CountsAsNoNetwork) {
    struct Case {
        DateTime time;
        int state;
    };
    for (auto [time, state] : {Case{engine::kMinDate, 4}, {engine::MakeDate(1900, 1, 1), 4},
                               {engine::MakeDate(1949, 12, 31, 23, 59, 59, 999), 4}, {engine::MakeDate(1950, 1, 1), 3}}) {
        GiftGame g;
        g.Stored(0, engine::MakeDate(1950, 1, 1));
        g.OpenAt(time);
        EXPECT_EQ(g.gift.stateFlag, state);
    }
}


TEST(GiftScreen, TheBoxOpensOnATapAndTheNextTapPaysTheGiftOnce) {
    GiftGame g;
    g.Stored(0, kLastGift);
    DateTime opening = kLastGift + 1min;
    g.OpenAt(opening);
    ASSERT_EQ(g.gift.stateFlag, 0);
    EXPECT_TRUE(g.Shows("TopParts"));
    EXPECT_TRUE(g.Shows("DownParts"));
    EXPECT_TRUE(g.Shows("OpenText"));
    EXPECT_FALSE(g.Shows("ContinueText"));
    int index = g.gift.selectedGiftIndex;
    ASSERT_GE(index, 0);
    EXPECT_TRUE(g.gift.GiftList.at(static_cast<std::size_t>(index))->ActiveSelf());
    EXPECT_EQ(g.gift.givenGiftCount(), 1) << "counted when drawn";
    EXPECT_EQ(g.gift.lastGivenGiftDate(), opening);

    g.sim.RunFor(0.6);
    float lidRestY = g.gift.giftTopRb->Position().y;
    g.TapAnywhere();
    EXPECT_EQ(g.gift.stateFlag, 1);
    EXPECT_FALSE(g.Shows("OpenText"));
    g.sim.RunFor(0.3);
    EXPECT_GT(g.gift.giftTopRb->Position().y, lidRestY + 0.5f) << "the lid is thrown up";
    EXPECT_LT(g.gift.giftTopRb->Position().x, -0.2f) << "and aside, away from the base";
    g.TapAnywhere();
    EXPECT_EQ(g.gift.stateFlag, 1) << "a tap while the box bursts does nothing";
    EXPECT_EQ(g.Gems(), 0);
    g.sim.RunFor(0.7);
    ASSERT_EQ(g.gift.stateFlag, 2);
    EXPECT_LT(g.gift.giftTopRb->Position().y, lidRestY - 2) << "both halves fall away";
    EXPECT_LT(g.gift.giftDownRb->Position().y, lidRestY - 2);
    g.sim.RunFor(0.5);
    EXPECT_TRUE(g.Shows("ContinueText"));
    EXPECT_TRUE(g.Shows("NextGiftTimeText"));
    EXPECT_EQ(g.gift.continueText->color.a, 1) << "faded in by its entrance";
    EXPECT_EQ(g.gift.continueText->Object().GetComponent<engine::UiAnimation>()->VisualAlpha(), 1);
    DateTime opened = g.gift.lastGivenGiftDate();
    EXPECT_GT(opened, opening) << "the next wait counts from the opening";
    EXPECT_EQ(g.Countdown().substr(0, 16), "Next Gift: 00:04");

    g.TapAnywhere();
    EXPECT_EQ(g.Gems(), GiftCanvas::GiftWorth(index));
    EXPECT_TRUE(g.gift.IsClosing());
    g.TapAnywhere();
    EXPECT_EQ(g.Gems(), GiftCanvas::GiftWorth(index)) << "paid once";
    g.sim.RunFor(1.2);
    EXPECT_FALSE(g.gift.Object().ActiveSelf());

    // The second gift is due five minutes after the opening, on network time.
    g.OpenAt(opened + 5min);
    EXPECT_EQ(g.gift.stateFlag, 3);
    g.sim.RunFor(0.6);
    g.TapAnywhere();
    g.sim.RunFor(1.5);
    g.OpenAt(opened + 5min + 1s);
    EXPECT_EQ(g.gift.stateFlag, 0);
    EXPECT_EQ(g.gift.givenGiftCount(), 2);
}

TEST(GiftScreen, EachGiftPaysItsWorth) {
    struct Case {
        int index;
        int gems;
    };
    for (auto [index, gems] : {Case{0, 75}, {1, 75}, {2, 100}, {4, 100}, {5, 125}, {7, 125}, {8, 150}, {9, 150}, {10, 200}}) {
        SCOPED_TRACE(index);
        GiftGame g;
        g.Stored(1, kLastGift);
        g.Data().SetInt(flonkit::keys::kPendingGiftIndex, index, false);
        g.OpenAt(kLastGift);
        ASSERT_EQ(g.gift.selectedGiftIndex, index);
        g.sim.RunFor(0.6);
        g.TapAnywhere();
        g.sim.RunFor(1.1);
        g.TapAnywhere();
        EXPECT_EQ(g.Gems(), gems);
    }
}

TEST(GiftScreen, TheDeviceClockMovedForwardLightsTheButtonButOpensNoGift) {
    GiftGame g;
    g.Stored(0, kLastGift);
    g.sim.GetClock().Set(kLastGift + 10h);
    g.Game().canvasManager->HomeCanvas->Show();
    g.sim.RunFor(1);
    EXPECT_TRUE(g.Game().canvasManager->HomeCanvas->giftButton->FindChild("PFX_StageLight")->ActiveSelf())
        << "the button goes by the device clock";
    g.OpenAt(kLastGift + 5s);
    g.sim.Step(1);
    EXPECT_EQ(g.gift.stateFlag, 3) << "the screen goes by network time";
    EXPECT_EQ(g.Countdown(), "Next Gift: 00:00:09");
    EXPECT_EQ(g.gift.givenGiftCount(), 0);
}

TEST(GiftScreen, TheHomeButtonShinesOnlyOnceTheDeviceClockIsPastTheDueTime) {
    for (auto [past, lit] : {std::pair{0ms, false}, {1ms, true}}) {
        GiftGame g;
        g.Stored(0, kLastGift);
        g.sim.GetClock().Set(kLastGift + 15s + past);
        EXPECT_EQ(g.gift.isGiftReady(), lit);
    }
}

TEST(GiftScreen, WhileTheTimeIsOnItsWayTapsDoNothingAndTheBoxStandsStill) {
    GiftGame g;
    g.Stored(0, kLastGift);
    g.Open();
    engine::Vector3 holder = g.gift.giftsRb->GetTransform().LocalPosition();
    for (int i = 0; i < 6; ++i) {  // three seconds of taps
        g.sim.RunFor(0.48);
        g.TapAnywhere();
    }
    EXPECT_TRUE(g.gift.Waiting());
    EXPECT_TRUE(g.gift.IsOpen());
    for (const char* label : {"OpenText", "ContinueText", "NextGiftTimeText", "NotAvailableText", "NotAvailable", "TopParts"})
        EXPECT_FALSE(g.Shows(label)) << label;
    EXPECT_EQ(g.gift.giftsRb->GetTransform().LocalPosition(), holder);
    EXPECT_EQ(g.gift.givenGiftCount(), 0);

    g.Answer(kLastGift + 1min);
    ASSERT_EQ(g.gift.stateFlag, 0);
    EXPECT_TRUE(g.Shows("OpenText"));
    g.sim.RunFor(0.5);
    EXPECT_NE(g.gift.giftsRb->GetTransform().LocalPosition(), holder) << "the bobbing starts with the answer";
    EXPECT_NE(g.gift.giftTopRb->Yaw(), 0) << "and the turning";
}

TEST(GiftScreen, AnAnswerAfterTheScreenClosedIsDropped) {
    for (bool closedYet : {false, true}) {
        SCOPED_TRACE(closedYet ? "closed" : "closing");
        GiftGame g;
        g.Stored(0, kLastGift);
        g.Open();
        std::int64_t first = g.net.LastQuery();
        g.sim.RunFor(0.5);
        g.gift.Hide();
        g.sim.RunFor(closedYet ? 1.5 : 0.3);
        g.net.Give(first, kLastGift + 1min);
        g.sim.Step(2);
        EXPECT_EQ(g.gift.givenGiftCount(), 0) << "no gift drawn for a screen that is gone";
        EXPECT_FALSE(g.Shows("OpenText"));
        g.sim.RunFor(1.5);
        ASSERT_FALSE(g.gift.Object().ActiveSelf());

        // The next showing asks again and goes by its own answer.
        g.Open();
        EXPECT_NE(g.net.LastQuery(), first);
        g.Answer(kLastGift + 5s);
        EXPECT_EQ(g.gift.stateFlag, 3);
    }
}

TEST(GiftScreen, AGiftDrawnAndNotPaidIsOfferedAgainAfterAQuit) {
    for (bool opened : {false, true}) {
        SCOPED_TRACE(opened ? "quit while the box bursts" : "quit before the box was opened");
        testing_support::TempDir dir;
        int index = -1;
        {
            GiftGame g({.dataDir = dir.path});
            g.Stored(0, kLastGift);
            g.OpenAt(kLastGift + 1min);
            index = g.gift.selectedGiftIndex;
            if (opened) {
                g.sim.RunFor(0.6);
                g.TapAnywhere();
                g.sim.RunFor(0.5);
            }
            g.sim.Shutdown();
        }
        GiftGame g({.seed = 99, .dataDir = dir.path});
        EXPECT_EQ(g.gift.givenGiftCount(), 1);
        g.OpenAt(kLastGift + 2min);
        ASSERT_EQ(g.gift.stateFlag, 0) << "offered again, though the next one is not yet due";
        EXPECT_EQ(g.gift.selectedGiftIndex, index);
        EXPECT_EQ(g.gift.givenGiftCount(), 1) << "not counted a second time";
        g.sim.RunFor(0.6);
        g.TapAnywhere();
        g.sim.RunFor(1.1);
        g.TapAnywhere();
        EXPECT_EQ(g.Gems(), GiftCanvas::GiftWorth(index));
        g.sim.RunFor(1.5);
        g.OpenAt(g.gift.lastGivenGiftDate() + 1min);
        EXPECT_EQ(g.gift.stateFlag, 3) << "once paid, it is gone";
    }
}

TEST(GiftScreen, TheGiftComesFromTheGamesSeededRandomSource) {
    auto drawn = [](std::uint64_t seed) {
        GiftGame g({.seed = seed});
        g.Stored(0, kLastGift);
        g.OpenAt(kLastGift + 1min);
        return g.gift.selectedGiftIndex;
    };
    EXPECT_EQ(drawn(3), drawn(3));
    std::set<int> seen;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) seen.insert(drawn(seed));
    EXPECT_GT(seen.size(), 3u) << "different seeds draw different gifts";
}

}  // namespace
