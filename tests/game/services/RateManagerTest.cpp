#include <climits>
#include <map>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "game/core/SettingsKeys.h"
#include "game/services/RateManager.h"
#include "platform/popups/DesktopPopups.h"
#include "platform/popups/ScriptedPopups.h"
#include "platform/url/ScriptedUrlOpener.h"
#include "support/HeadlessGame.h"
#include "support/TempDir.h"

using platform::AndroidRateResult;
using platform::AppleRateResult;
using testing_support::HeadlessGame;

namespace {

// One installation: launches of the game on one data folder.
struct Installation {
    testing_support::TempDir dir{"flonkit-rate"};

    engine::SimulationConfig Config() const {
        engine::SimulationConfig c;
        c.dataDir = dir.path;
        return c;
    }
    // Settings as an earlier version of the game (or many launches) left them.
    void Store(std::string_view key, int value) const {
        engine::Simulation sim(Config());
        sim.Store().SetInt(key, value);
    }
    int Stored(std::string_view key) const {
        engine::Simulation sim(Config());
        return sim.Store().GetInt(key).value_or(-1);
    }
    // A launch: the game starts, the player answers the dialog if it opened (or leaves it),
    // and the game ends. Returns whether the dialog opened.
    bool Launch(std::optional<AndroidRateResult> answer = std::nullopt) const {
        HeadlessGame g(Config());
        auto& popups = *g.Engine().GetSystem<platform::ScriptedPopups>();
        if (popups.dialogs.empty()) return false;
        if (answer) popups.FinishRateDialog(popups.dialogs.back().handle, *answer);
        g.sim.Step(2);
        return true;
    }
};

// The game with the desktop's pop-ups, as a windowed session installs them.
struct DesktopGame {
    explicit DesktopGame(engine::SimulationConfig config)
        : sim(config),
          popups(sim.GetEngine().AddSystem<platform::DesktopPopups>(sim.GetEngine())),
          opener(sim.GetEngine().AddSystem<platform::ScriptedUrlOpener>(sim.GetEngine(),
                                                                         "https://store.example.test/apps?id={0}")) {
        flonkit::BuildGameScene(sim.GetEngine());
        sim.beforeFrame = [this](std::int64_t) {
            const engine::Input& in = sim.GetEngine().GetInput();
            gameSawInput |= in.PointerDown() || in.PointerUp() || in.BackPressed();
        };
        sim.Step(1);
    }
    std::optional<engine::Vector2> ButtonCentre(const std::string& name) const {
        for (auto& b : platform::OverlayLayer::Of(const_cast<engine::Simulation&>(sim).GetEngine()).VisibleButtons())
            if (b.name == name) return b.Centre();
        return std::nullopt;
    }
    // Pressed and released in two frames, as a player taps.
    void Press(engine::Vector2 down, engine::Vector2 up) {
        sim.PressPointer(down);
        sim.Step(1);
        sim.ReleasePointer(up);
        sim.Step(2);
    }

    engine::Simulation sim;
    platform::DesktopPopups& popups;
    platform::ScriptedUrlOpener& opener;
    bool gameSawInput = false;
};

}  // namespace

// Launches of one installation: from `first` (the ones before it happened without a dialog),
// answering at the launches given and leaving the dialog unanswered at the others.
struct LaunchCase {
    const char* name;
    int first, last;
    std::map<int, AndroidRateResult> answers;
    std::vector<int> opensAt;
};
void PrintTo(const LaunchCase& c, std::ostream* out) { *out << c.name; }
class RatePromptLaunches : public testing::TestWithParam<LaunchCase> {};

TEST_P(RatePromptLaunches, OpensFromTheThirdLaunchAndWaitsAsTheAnswersSay) {
    const LaunchCase& c = GetParam();
    Installation install;
    if (c.first > 1) install.Store(flonkit::keys::kGameStartCount, c.first - 1);
    std::vector<int> opened;
    for (int launch = c.first; launch <= c.last; ++launch) {
        auto answer = c.answers.find(launch);
        if (install.Launch(answer == c.answers.end() ? std::nullopt : std::optional{answer->second}))
            opened.push_back(launch);
    }
    EXPECT_EQ(opened, c.opensAt);
}

// Each case builds the game at every launch: apart, they run side by side.
INSTANTIATE_TEST_SUITE_P(
    Answers, RatePromptLaunches,
    testing::Values(LaunchCase{"FreshInstallNeverAnswered", 1, 5, {}, {3, 4, 5}},
                    LaunchCase{"LaterAt3", 3, 6, {{3, AndroidRateResult::REMIND}}, {3, 6}},
                    LaunchCase{"NoThanksAt3", 3, 9, {{3, AndroidRateResult::DECLINED}}, {3, 9}},
                    LaunchCase{"UnansweredAt3And4LaterAt5", 3, 6, {{5, AndroidRateResult::REMIND}}, {3, 4, 5, 6}},
                    LaunchCase{"RateAppAt3", 3, 7, {{3, AndroidRateResult::RATED}}, {3}}),
    [](const testing::TestParamInfo<LaunchCase>& param) { return std::string(param.param.name); });

TEST(RatePrompt, TheDialogAsksWithTheGamesNameAndStoreLinkFromTheGameManagersStart) {
    Installation install;
    install.Store(flonkit::keys::kGameStartCount, 2);
    HeadlessGame g(install.Config());
    auto& popups = *g.Engine().GetSystem<platform::ScriptedPopups>();
    ASSERT_EQ(popups.dialogs.size(), 1u);
    const auto& asked = popups.dialogs[0];
    EXPECT_EQ(asked.frame, 1) << "asked before the first frame's updates";
    EXPECT_EQ(asked.dialog.title, "Like Flonkit?");
    EXPECT_EQ(asked.dialog.message, "Please rate to support future updates!");
    EXPECT_EQ(asked.dialog.storeLink, "market://details?id=" + g.Game().GAME_IDENTIFIER);
    EXPECT_EQ((std::vector<std::string>{asked.dialog.rateLabel, asked.dialog.remindLabel, asked.dialog.declineLabel}),
              (std::vector<std::string>{"Rate app", "Later", "No, thanks"}));
    EXPECT_TRUE(g.Game().rateManager->ratePopupShowned);
}

TEST(RatePrompt, NotShownAtTheFirstLaunch) {
    HeadlessGame first;
    EXPECT_FALSE(first.Game().rateManager->ratePopupShowned);
    EXPECT_TRUE(first.Engine().GetSystem<platform::ScriptedPopups>()->dialogs.empty());
}

TEST(RatePrompt, OnlyLaterAndNoThanksKeepAskingEveryOtherResultEndsIt) {
    Installation install;
    install.Store(flonkit::keys::kGameStartCount, 2);
    HeadlessGame g(install.Config());
    flonkit::RateManager& rate = *g.Game().rateManager;
    auto& popups = *g.Engine().GetSystem<platform::ScriptedPopups>();
    ASSERT_EQ(popups.dialogs.size(), 1u);
    struct Case {
        AndroidRateResult result;
        int target;
        const char* log;
    };
    for (auto c : {Case{AndroidRateResult::YES, 999999, "Rate button pressed"},
                   Case{AndroidRateResult::NO, 999999, "Rate button pressed"},
                   Case{AndroidRateResult::RATED, 999999, "Rate button pressed"},
                   Case{AndroidRateResult::REMIND, 6, "Remind button pressed"},
                   Case{AndroidRateResult::DECLINED, 9, "Decline button pressed"},
                   Case{AndroidRateResult::CLOSED, 999999, "Rate button pressed"}}) {
        SCOPED_TRACE(platform::ResultName(c.result));
        rate.SetNextRatePopupTarget(3);
        engine::LogCapture log;
        popups.FinishRateDialog(popups.dialogs[0].handle, c.result);
        g.sim.Step(1);
        EXPECT_TRUE(log.Contains(c.log));
        EXPECT_EQ(rate.NextRatePopupTarget(), c.target);
    }
    // The Apple form, which has no CLOSED, behaves the same.
    for (auto [result, target] : {std::pair{AppleRateResult::YES, 999999}, {AppleRateResult::NO, 999999},
                                  {AppleRateResult::RATED, 999999}, {AppleRateResult::REMIND, 6},
                                  {AppleRateResult::DECLINED, 9}}) {
        SCOPED_TRACE(static_cast<int>(result));
        rate.SetNextRatePopupTarget(3);
        rate.onRatePopUpClose(result);
        EXPECT_EQ(rate.NextRatePopupTarget(), target);
    }
}

TEST(RatePrompt, TheTargetStopsAtTheLargestCountInsteadOfWrappingAround) {
    Installation install;
    install.Store(flonkit::keys::kGameStartCount, INT_MAX - 1);
    install.Store(flonkit::keys::kNextRatePopupTarget, INT_MAX - 2);
    ASSERT_TRUE(install.Launch(AndroidRateResult::DECLINED));
    EXPECT_EQ(install.Stored(flonkit::keys::kNextRatePopupTarget), INT_MAX);
    EXPECT_EQ(install.Stored(flonkit::keys::kGameStartCount), INT_MAX);
    ASSERT_TRUE(install.Launch(AndroidRateResult::REMIND)) << "the count stays at the largest, the target too";
    EXPECT_EQ(install.Stored(flonkit::keys::kNextRatePopupTarget), INT_MAX);
    EXPECT_EQ(install.Stored(flonkit::keys::kGameStartCount), INT_MAX);
}

TEST(RatePrompt, TheDesktopDialogsButtonsAnswerAsTheirLabelsSay) {
    struct Case {
        const char* button;
        int target;
        std::vector<std::string> opened;
    };
    for (const Case& c : {Case{"Rate app", 999999, {"https://store.example.test/apps?id=com.example.flonkit"}},
                          Case{"Later", 6, {}}, Case{"No, thanks", 9, {}}}) {
        SCOPED_TRACE(c.button);
        Installation install;
        install.Store(flonkit::keys::kGameStartCount, 2);
        {
            DesktopGame g(install.Config());
            auto at = g.ButtonCentre(c.button);
            ASSERT_TRUE(at);
            g.Press(*at, *at);
            EXPECT_EQ(g.popups.DialogShown(), nullptr);
            EXPECT_EQ(flonkit::GameManager::Current->rateManager->NextRatePopupTarget(), c.target);
            EXPECT_EQ(g.opener.opened, c.opened);
            EXPECT_FALSE(g.gameSawInput) << "the press was the dialog's";
        }
    }
}

TEST(RatePrompt, ADialogClosedWithoutAnAnswerOpensAgainNextLaunch) {
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "the window closed");
        Installation install;
        install.Store(flonkit::keys::kGameStartCount, 2);
        engine::LogCapture log;
        {
            DesktopGame g(install.Config());
            ASSERT_NE(g.popups.DialogShown(), nullptr);
            if (escape) {
                g.sim.PressBack();
                g.sim.Step(3);
                EXPECT_EQ(g.popups.DialogShown(), nullptr);
                EXPECT_FALSE(g.gameSawInput) << "the back key was the dialog's";
            }
        }  // the game ends
        EXPECT_FALSE(log.Contains("button pressed"));
        EXPECT_EQ(install.Stored(flonkit::keys::kNextRatePopupTarget), -1) << "nothing stored: still the first target";
        EXPECT_TRUE(install.Launch());
    }
}

TEST(RatePrompt, TheDesktopDialogAnswersOnlyAPressAndReleaseOnOneButton) {
    Installation install;
    install.Store(flonkit::keys::kGameStartCount, 2);
    DesktopGame g(install.Config());
    engine::Vector2 later = *g.ButtonCentre("Later"), no = *g.ButtonCentre("No, thanks");
    engine::Vector2 middle = g.sim.Config().screenSize * 0.5f;  // where the Space key taps
    struct Case {
        const char* name;
        engine::Vector2 down, up;
    };
    for (auto c : {Case{"Space", middle, middle}, Case{"on Later, off it", later, {10, 10}},
                   Case{"off it, on Later", {10, 10}, later}, Case{"on Later, on No, thanks", later, no}}) {
        SCOPED_TRACE(c.name);
        g.Press(c.down, c.up);
        EXPECT_NE(g.popups.DialogShown(), nullptr);
    }
    EXPECT_EQ(flonkit::GameManager::Current->rateManager->NextRatePopupTarget(), 3);
    EXPECT_FALSE(g.gameSawInput);
}
