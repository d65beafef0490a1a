#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "app/PageState.h"
#include "game/course/GemManager.h"
#include "tests/support/Click.h"
#include "tests/support/HeadlessGame.h"

namespace {

using testing_support::HeadlessGame;

nlohmann::json StateOf(HeadlessGame& game) { return nlohmann::json::parse(flonkit::PageState(game.Engine())); }

std::vector<std::string> ScreensOf(HeadlessGame& game) { return StateOf(game)["screens"].get<std::vector<std::string>>(); }

// Where the page would press the home screen's play button (either layout's), top-left pixels.
std::optional<engine::Vector2> PlayPlace(HeadlessGame& game) {
    for (const char* name : {"PlayButton", "PlayButton2"})
        if (auto at = flonkit::PagePlace(game.Engine(), "HomeCanvas", name)) return at;
    return std::nullopt;
}

// The page's pointer counts from the top-left, the engine's from the bottom-left.
void PressAt(HeadlessGame& game, engine::Vector2 topLeft) {
    game.sim.Tap({topLeft.x, game.Engine().GetInput().ScreenSize().y - topLeft.y});
}

// What the page's test does in the browser, in the headless game: wait for the play button's
// place, press there, see the run in the state, let the ball fall, see the game over.
TEST(PageState, FollowsAPlayerFromHomeThroughARunToTheGameOver) {
    HeadlessGame game;
    ASSERT_TRUE(game.WaitFor([&] { return PlayPlace(game).has_value(); }, 5)) << "no play button to press";
    EXPECT_EQ(ScreensOf(game), std::vector<std::string>{"HomeCanvas"});
    EXPECT_FALSE(StateOf(game)["play"].get<bool>());

    PressAt(game, *PlayPlace(game));
    ASSERT_TRUE(game.WaitFor([&] { return StateOf(game)["play"].get<bool>(); }, 3)) << "the press did not start a run";
    EXPECT_EQ(ScreensOf(game), std::vector<std::string>{"InGameCanvas"});
    EXPECT_EQ(StateOf(game)["score"], 0);

    // Gems the player has are the page's to show after a reload.
    game.Game().gemManager->SetGemCount(7);
    EXPECT_EQ(StateOf(game)["gems"], 7);

    // The ball waits for its first tap, then falls into the water without more.
    game.Seconds(1);
    game.Tap();
    ASSERT_TRUE(game.WaitFor([&] { return !StateOf(game)["play"].get<bool>(); }, 15)) << "the ball never fell";
    ASSERT_TRUE(game.WaitFor(
        [&] {
            auto screens = ScreensOf(game);
            return std::find(screens.begin(), screens.end(), "GameOverCanvas") != screens.end();
        },
        10))
        << "no game-over screen after the run";
    EXPECT_GT(StateOf(game)["frames"].get<long long>(), 0);
}

TEST(PageState, SaysWhenTheGameIsInTheBackground) {
    HeadlessGame game;
    EXPECT_FALSE(StateOf(game)["away"].get<bool>());
    game.sim.SendToBackground();
    game.Seconds(0.1);
    EXPECT_TRUE(StateOf(game)["away"].get<bool>());
}

// Buttons pressed where the page says they can be, as the page's test presses them: each
// opens its screen (a place given while a screen is still coming in would be missed).
TEST(PagePlace, IsWhereAPressOpensTheNextScreen) {
    struct Case {
        const char* screen;
        const char* button;
        const char* opens;
    };
    HeadlessGame game;
    for (const Case& c : {Case{"HomeCanvas", "ShopButton", "ShopCanvas"}, {"ShopCanvas", "CloseButton", "HomeCanvas"},
                          {"HomeCanvas", "OptionsButton", "OptionsCanvas"}}) {
        SCOPED_TRACE(std::string(c.screen) + "/" + c.button);
        std::optional<engine::Vector2> at;
        ASSERT_TRUE(game.WaitFor([&] { return (at = flonkit::PagePlace(game.Engine(), c.screen, c.button)).has_value(); }, 5));
        // As the page's test does: the place given, a moment for the screen to settle (the home
        // screen opens itself again half a second after it first shows), then the press there.
        game.Seconds(1);
        at = flonkit::PagePlace(game.Engine(), c.screen, c.button);
        ASSERT_TRUE(at.has_value()) << "the place went away";
        testing_support::Click(game.sim, {at->x, game.Engine().GetInput().ScreenSize().y - at->y});
        ASSERT_TRUE(game.WaitFor(
            [&] {
                auto screens = ScreensOf(game);
                return std::find(screens.begin(), screens.end(), c.opens) != screens.end();
            },
            3));
    }
}

// A place is given only for what a press would reach now.
TEST(PagePlace, AnswersOnlyForAButtonThatCanBePressedNow) {
    HeadlessGame game;
    // The home screen's buttons are still coming in at the first frame.
    EXPECT_FALSE(PlayPlace(game).has_value());
    ASSERT_TRUE(game.WaitFor([&] { return PlayPlace(game).has_value(); }, 5));
    struct Case {
        const char* screen;
        const char* button;
    };
    for (auto [screen, button] : {Case{"HomeCanvas", "NoSuchButton"}, {"ShopCanvas", "CloseButton"},
                                  {"GameOverCanvas", "ReplayButton"}, {"NoSuchCanvas", "PlayButton"}}) {
        SCOPED_TRACE(std::string(screen) + "/" + button);
        EXPECT_FALSE(flonkit::PagePlace(game.Engine(), screen, button).has_value());
    }
    // The play button's place is on the upper half of the screen, counted from the top.
    engine::Vector2 at = *PlayPlace(game);
    engine::Vector2 size = game.Engine().GetInput().ScreenSize();
    EXPECT_GT(at.x, 0);
    EXPECT_LT(at.x, size.x);
    EXPECT_LT(at.y, size.y * 0.5f);
}

}  // namespace
