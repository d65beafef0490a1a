/*
 * Steps a bare simulation frame by frame to check two colour animators. ColorChanger blends
 * between thirteen fixed colours in a cycle: SwitchColor and ResetColor only choose the ends of a
 * blend, and the following frames move the shown colour along it. HSVColorChanger needs no calls
 * and turns its hue a little on each frame. The fixture gives every fixed colour its own red
 * value, so red alone tells which colour is shown.
 */
#include <gtest/gtest.h>

#include "engine/core/Simulation.h"
#include "game/course/ColorChanger.h"
#include "game/course/HSVColorChanger.h"

namespace {

// Thirteen distinguishable colours: colour n has red = n / 13.
struct ColorChangerTest : ::testing::Test {
    engine::Simulation sim;
    // Has to follow the simulation, which must exist before the component can be created in its
    // scene. The changer is only referenced here.
    flonkit::ColorChanger& changer = MakeChanger(sim);

    static flonkit::ColorChanger& MakeChanger(engine::Simulation& s) {
        auto& c = s.GetScene().CreateObject("ColorChanger").AddComponent<flonkit::ColorChanger>();
        // Listed in cycle order, so index i holds colour i + 1; the first gets red 1/13 and the
        // last 13/13.
        engine::Color* fields[] = {&c.color1, &c.color2,  &c.color3,  &c.color4,  &c.color5,  &c.color6, &c.color7,
                                   &c.color8, &c.color9, &c.color10, &c.color11, &c.color12, &c.color13};
        for (int i = 0; i < 13; ++i) *fields[i] = {static_cast<float>(i + 1) / 13.0f, 0.5f, 0.25f, 1};
        return c;
    }
    static float Red(int n) { return static_cast<float>(n) / 13.0f; }
    // Runs frames until the blend is idle; returns how many it took.
    int FramesToSettle() {
        int frames = 0;
        // A finished blend rests at exactly 1, which makes the exact comparison work. The limit of
        // 1000 frames turns a blend that never ends into a failed test instead of a hang. If
        // nothing is blending, no frame is run and the result is 0.
        while (changer.blendValue != 1 && frames < 1000) {
            sim.Step(1);
            ++frames;
        }
        return frames;
    }
};

}  // namespace

TEST_F(ColorChangerTest, RestsOnTheFirstColourAndAOneSecondBlendTakesSixtyOneFrames) {
    sim.Step(1);
    EXPECT_EQ(changer.currentColor, changer.color1);
    changer.SwitchColor(1);
    EXPECT_EQ(FramesToSettle(), 61);
    EXPECT_EQ(changer.currentColor, changer.color2);
    EXPECT_EQ(changer.currentColorID, 2);
}

TEST_F(ColorChangerTest, ThirteenSwitchesComeBackToTheFirstColour) {
    sim.Step(1);
    // Here n is the colour each switch should reach. The thirteenth switch has n = 14, one past
    // the last colour, and must land on colour 1 again.
    for (int n = 2; n <= 14; ++n) {
        SCOPED_TRACE(n);
        changer.SwitchColor(1);
        FramesToSettle();
        int expected = n == 14 ? 1 : n;
        EXPECT_FLOAT_EQ(changer.currentColor.r, Red(expected));
        EXPECT_EQ(changer.currentColorID, expected);
    }
}

TEST_F(ColorChangerTest, ASwitchDuringABlendStartsFromTheColourShown) {
    sim.Step(1);
    changer.SwitchColor(1);
    // About half of the 61 frames, so red lies strictly between 1/13 and 2/13.
    sim.Step(30);
    engine::Color midway = changer.currentColor;
    EXPECT_GT(midway.r, Red(1));
    EXPECT_LT(midway.r, Red(2));
    // The cycle moves on at the call and not at the end of a blend: the next target is colour 3
    // although colour 2 was never fully shown. Starting from the colour on screen avoids a visible
    // jump.
    changer.SwitchColor(1);
    EXPECT_EQ(changer.colorFrom, midway);
    EXPECT_EQ(changer.colorTo, changer.color3);
    sim.Step(1);
    EXPECT_GT(changer.currentColor.r, midway.r);
}

TEST_F(ColorChangerTest, ResetBlendsBackToTheFirstColourAndRestartsTheCycle) {
    sim.Step(1);
    // Four calls without a frame between them still count one by one, taking the cycle from colour
    // 1 to colour 5.
    for (int i = 0; i < 4; ++i) changer.SwitchColor(0);
    sim.Step(1);
    EXPECT_FLOAT_EQ(changer.currentColor.r, Red(5));
    changer.ResetColor(1);
    EXPECT_LE(FramesToSettle(), 61);
    EXPECT_EQ(changer.currentColor, changer.color1);
    // Colour 2 and not colour 6 comes next, which shows that the reset rewound the cycle as well
    // as the colour.
    changer.SwitchColor(1);
    EXPECT_EQ(changer.colorTo, changer.color2);
}

TEST_F(ColorChangerTest, AZeroSecondBlendJumpsOnTheNextFrame) {
    sim.Step(1);
    changer.SwitchColor(0);
    EXPECT_EQ(changer.currentColor, changer.color1) << "nothing changes before the frame";
    sim.Step(1);
    EXPECT_EQ(changer.currentColor, changer.color2);
    EXPECT_EQ(changer.blendValue, 1);
}

TEST_F(ColorChangerTest, UnknownIdsGiveTheFirstColourAndResetTheCycle) {
    // Id 1 is valid but ends in the same state as the others. Starting from 7 makes the reset
    // visible.
    for (int id : {0, 1, 14, -3}) {
        SCOPED_TRACE(id);
        changer.currentColorID = 7;
        EXPECT_EQ(changer.GetColorByID(id), changer.color1);
        EXPECT_EQ(changer.currentColorID, 1);
    }
    changer.currentColorID = 7;
    // The highest valid id; a successful lookup of it leaves the cycle position alone.
    EXPECT_EQ(changer.GetColorByID(13), changer.color13);
    EXPECT_EQ(changer.currentColorID, 7);
}

TEST(HSVColorChanger, HueAdvancesPerFrameAndWrapsToExactlyZero) {
    engine::Simulation sim;
    auto& hsv = sim.GetScene().CreateObject("HSV").AddComponent<flonkit::HSVColorChanger>();
    sim.Step(1);
    EXPECT_FLOAT_EQ(hsv.hueValue, 1.0f / 1350.0f);
    EXPECT_FLOAT_EQ(hsv.currentColor.a, 0.5f);
    EXPECT_FLOAT_EQ(hsv.currentColorEmission.a, 1.0f);
    float highest = 0;
    bool wrapped = false;
    // At 1/1350 per frame a full turn takes about 1350 frames, so 1400 leaves room for exactly one
    // wrap.
    for (int i = 0; i < 1400 && !wrapped; ++i) {
        float before = hsv.hueValue;
        sim.Step(1);
        ASSERT_LT(hsv.hueValue, 1.0f);
        // The hue otherwise only grows, so a drop marks the wrap. It restarts at exactly 0, with
        // no remainder carried over.
        if (hsv.hueValue < before) {
            wrapped = true;
            highest = before;
            EXPECT_EQ(hsv.hueValue, 0.0f);
        }
    }
    EXPECT_TRUE(wrapped);
    // Rules out an early wrap: the hue has to come close to 1 first.
    EXPECT_GT(highest, 0.99f);
    // At hue 0 the pale colour is a light red.
    EXPECT_FLOAT_EQ(hsv.currentColor.r, 1.0f);
    // At hue 0 green equals value * (1 - saturation), so 0.7 with full red means a saturation of
    // 0.3.
    EXPECT_FLOAT_EQ(hsv.currentColor.g, 0.7f);
}
