#include <gtest/gtest.h>

#include "app/Tour.h"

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
    };
    for (const Case& c : cases) EXPECT_EQ(ParseTour(c.text).error, c.error) << c.text;
}

}  // namespace
