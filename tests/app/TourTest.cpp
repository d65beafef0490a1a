#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Tour.h"
#include "tests/support/HeadlessGame.h"

namespace {

using flonkit::ParseTour;
using flonkit::TourStep;

TEST(TourFile, ReadsEveryStepWithItsLineAndSkipsComments) {
    auto file = ParseTour("# a player's visit\nuntil HomeCanvas\n\npress HomeCanvas PlayButton  # play\ntap\nfall\nwait 1.5\nshot over.png\nmeasure\n");
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.steps.size(), 7u);
    EXPECT_EQ(file.steps[0].kind, TourStep::Kind::Until);
    EXPECT_EQ(file.steps[0].screen, "HomeCanvas");
    EXPECT_EQ(file.steps[1].kind, TourStep::Kind::Press);
    EXPECT_EQ(file.steps[1].name, "PlayButton");
    EXPECT_EQ(file.steps[1].line, 4);
    EXPECT_EQ(file.steps[4].seconds, 1.5);
    EXPECT_EQ(file.steps[5].name, "over.png");
    EXPECT_EQ(file.steps[6].kind, TourStep::Kind::Measure);
}

TEST(TourFile, ReadsEachKeyByItsNameAndTheWheelsNotches) {
    using engine::Key;
    auto file = ParseTour("key up\nkey down\nkey left\nkey right\nkey submit\nkey pause\nkey back\nscroll -3.5\n");
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.steps.size(), 8u);
    const Key keys[] = {Key::Up, Key::Down, Key::Left, Key::Right, Key::Submit, Key::Pause, Key::Back};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(file.steps[i].kind, TourStep::Kind::Key);
        EXPECT_EQ(file.steps[i].key, keys[i]) << file.steps[i].line;
    }
    EXPECT_EQ(file.steps[7].kind, TourStep::Kind::Scroll);
    EXPECT_EQ(file.steps[7].notches, -3.5f);
}

TEST(TourFile, RefusesWhatItCannotPlayNamingTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"jump\n", "line 1: unknown step \"jump\""},
        {"tap\npress HomeCanvas\n", "line 2: \"press\" is not written as its comment says"},
        {"wait soon\n", "line 1: \"wait\" is not written as its comment says"},
        {"wait -1\n", "line 1: \"wait\" is not written as its comment says"},
        {"tap twice\n", "line 1: \"tap\" is not written as its comment says"},
        {"until\n", "line 1: \"until\" is not written as its comment says"},
        {"measure now\n", "line 1: \"measure\" is not written as its comment says"},
        {"key\n", "line 1: \"key\" is not written as its comment says"},
        {"key enter\n", "line 1: \"key\" is not written as its comment says"},
        {"key up down\n", "line 1: \"key\" is not written as its comment says"},
        {"scroll\n", "line 1: \"scroll\" is not written as its comment says"},
        {"scroll far\n", "line 1: \"scroll\" is not written as its comment says"},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseTour(c.text).error, c.error) << c.text;
}

}  // namespace

namespace {

// Keys and the wheel are handed to the game in the tour's order, once each, after the screen
// they are meant for has opened.
TEST(TourPlay, HandsOverKeysAndTheWheelInOrder) {
    auto file = ParseTour("until HomeCanvas\nkey down\nkey down\nscroll -2\nkey submit\n");
    ASSERT_EQ(file.error, "");
    testing_support::HeadlessGame game;
    flonkit::Tour tour(file.steps);
    std::vector<std::string> frames;
    for (int frame = 0; frame < 600 && !tour.Done(); ++frame) {
        auto action = tour.BeforeFrame(game.Engine());
        std::string what;
        if (action.key) what = "key " + std::to_string(static_cast<int>(*action.key));
        if (action.scroll) what += "scroll " + std::to_string(static_cast<int>(*action.scroll));
        if (!what.empty()) frames.push_back(what);
        game.sim.Step(1);
    }
    ASSERT_TRUE(tour.Done()) << tour.Failure();
    using engine::Key;
    auto key = [](Key k) { return "key " + std::to_string(static_cast<int>(k)); };
    EXPECT_EQ(frames, (std::vector<std::string>{key(Key::Down), key(Key::Down), "scroll -2", key(Key::Submit)}));
}

}  // namespace

namespace {

// A tour that pauses the game must still be able to wait on the pause screen.
TEST(TourPlay, WaitsGoOnWhileTheGameIsPaused) {
    auto file = ParseTour("until HomeCanvas\nwait 0.5\n");
    ASSERT_EQ(file.error, "");
    testing_support::HeadlessGame game;
    game.Engine().GetTime().SetTimeScale(0);
    flonkit::Tour tour(file.steps);
    for (int frame = 0; frame < 300 && !tour.Done(); ++frame) {
        tour.BeforeFrame(game.Engine());
        game.sim.Step(1);
    }
    EXPECT_TRUE(tour.Done()) << tour.Failure();
}

}  // namespace
