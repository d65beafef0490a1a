// What the window makes of the keyboard's keys, a game controller's buttons, the mouse and the
// fingers, checked on SDL's own codes and events without a device; and, on a virtual display,
// real key presses reaching the engine's input through the window.
#include <SDL_events.h>
#include <SDL_gamecontroller.h>
#include <SDL_keycode.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/backends/sdl/InputMapping.h"
#include "engine/backends/sdl/Window.h"
#include "engine/core/Simulation.h"
#include "support/SdlEvents.h"
#include "support/VirtualDisplay.h"
#include "support/WebBuild.h"

extern char** environ;

namespace {

using engine::ButtonMeaning;
using engine::Key;
using engine::Vector2;

const ButtonMeaning kTap{.tap = true};
ButtonMeaning Pressing(Key key) { return {.key = key}; }

TEST(InputMapping, KeyboardKeys) {
    struct Case {
        int keycode;
        ButtonMeaning meaning;
    };
    const Case cases[] = {
        {SDLK_UP, Pressing(Key::Up)},         {SDLK_DOWN, Pressing(Key::Down)},
        {SDLK_LEFT, Pressing(Key::Left)},     {SDLK_RIGHT, Pressing(Key::Right)},
        {SDLK_RETURN, Pressing(Key::Submit)}, {SDLK_KP_ENTER, Pressing(Key::Submit)},
        {SDLK_p, Pressing(Key::Pause)},       {SDLK_ESCAPE, Pressing(Key::Back)},
        {SDLK_AC_BACK, Pressing(Key::Back)},  {SDLK_SPACE, kTap},
        {SDLK_a, {}},                         {SDLK_TAB, {}},
        {SDLK_KP_8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keycode);
        EXPECT_EQ(engine::MeaningOfKeyboardKey(c.keycode), c.meaning);
    }
}

TEST(InputMapping, ControllerButtonsTapUnlessTheUiShowsAFocus) {
    struct Case {
        SDL_GameControllerButton button;
        ButtonMeaning withoutFocus, withFocus;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_A, kTap, Pressing(Key::Submit)},
        {SDL_CONTROLLER_BUTTON_B, Pressing(Key::Back), Pressing(Key::Back)},
        {SDL_CONTROLLER_BUTTON_START, Pressing(Key::Pause), Pressing(Key::Pause)},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, Pressing(Key::Up), Pressing(Key::Up)},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Pressing(Key::Down), Pressing(Key::Down)},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Pressing(Key::Left), Pressing(Key::Left)},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Pressing(Key::Right), Pressing(Key::Right)},
        {SDL_CONTROLLER_BUTTON_X, {}, {}},
        {SDL_CONTROLLER_BUTTON_Y, {}, {}},
        {SDL_CONTROLLER_BUTTON_BACK, {}, {}},
        {SDL_CONTROLLER_BUTTON_GUIDE, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
        EXPECT_EQ(engine::MeaningOfControllerButton(c.button, false), c.withoutFocus);
        EXPECT_EQ(engine::MeaningOfControllerButton(c.button, true), c.withFocus);
    }
}

// The pointer after one event of a gesture (each event in a frame of its own).
struct Seen {
    bool down = false, up = false, held = false;
    Vector2 at;
};

TEST(InputMapping, TheMouseAndAFingerMakeOnePointerAndNothingIsHeardTwice) {
    using namespace testing_support;
    // A high-DPI window: 540 x 960 units, 1080 x 1920 pixels. A (both ways of naming the same
    // place) and B, in pixels from the bottom-left.
    const Vector2 window{540, 960}, drawable{1080, 1920};
    const Vector2 a{270, 480}, b{540, 960}, bRaised{540, 1440}, offGrid{0.2505f * 1080, 480};
    struct Gesture {
        const char* what;
        std::vector<std::pair<SDL_Event, Seen>> steps;
    };
    const Gesture gestures[] = {
        {"a finger's tap",
         {{Finger(SDL_FINGERDOWN, 1, 0.25f, 0.75f), {.down = true, .held = true, .at = a}},
          {Finger(SDL_FINGERUP, 1, 0.25f, 0.75f), {.up = true, .at = a}}}},
        {"a click",
         {{MouseButton(SDL_MOUSEBUTTONDOWN, 135, 720), {.down = true, .held = true, .at = a}},
          {MouseButton(SDL_MOUSEBUTTONUP, 135, 720), {.up = true, .at = a}}}},
        {"a finger's drag upwards",
         {{Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), {.down = true, .held = true, .at = b}},
          {Finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f), {.held = true, .at = bRaised}},
          {Finger(SDL_FINGERUP, 7, 0.5f, 0.25f), {.up = true, .at = bRaised}}}},
        // SDL sends the mouse's events before the finger's; the finger is a little off the
        // window's units, which the made-up mouse events round to.
        {"a touch with the mouse events SDL makes of it",
         {{MouseMotion(135, 720, SDL_TOUCH_MOUSEID), {}},
          {MouseFromTouch(SDL_MOUSEBUTTONDOWN, 135, 720), {}},
          {Finger(SDL_FINGERDOWN, 1, 0.2505f, 0.75f), {.down = true, .held = true, .at = offGrid}},
          {MouseFromTouch(SDL_MOUSEBUTTONUP, 135, 720), {.held = true, .at = offGrid}},
          {Finger(SDL_FINGERUP, 1, 0.2505f, 0.75f), {.up = true, .at = offGrid}}}},
        {"a click with the touches SDL makes of it",
         {{MouseButton(SDL_MOUSEBUTTONDOWN, 135, 720), {.down = true, .held = true, .at = a}},
          {FingerFromMouse(SDL_FINGERDOWN, 0.25f, 0.75f), {.held = true, .at = a}},
          {FingerFromMouse(SDL_FINGERUP, 0.25f, 0.75f), {.held = true, .at = a}},
          {MouseButton(SDL_MOUSEBUTTONUP, 135, 720), {.up = true, .at = a}}}},
        {"a second finger while the first holds",
         {{Finger(SDL_FINGERDOWN, 1, 0.25f, 0.75f), {.down = true, .held = true, .at = a}},
          {Finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f), {.held = true, .at = a}},
          {Finger(SDL_FINGERMOTION, 2, 0.5f, 0.25f), {.held = true, .at = a}},
          {Finger(SDL_FINGERUP, 2, 0.5f, 0.25f), {.held = true, .at = a}},
          {Finger(SDL_FINGERUP, 1, 0.25f, 0.75f), {.up = true, .at = a}}}},
        {"the mouse while a finger holds (a touch screen's own pointer)",
         {{Finger(SDL_FINGERDOWN, 1, 0.25f, 0.75f), {.down = true, .held = true, .at = a}},
          {MouseMotion(270, 480), {.held = true, .at = a}},
          {MouseButton(SDL_MOUSEBUTTONDOWN, 270, 480), {.held = true, .at = a}},
          {MouseButton(SDL_MOUSEBUTTONUP, 270, 480), {.held = true, .at = a}},
          {Finger(SDL_FINGERUP, 1, 0.25f, 0.75f), {.up = true, .at = a}}}},
        {"a finger while the mouse holds",
         {{MouseButton(SDL_MOUSEBUTTONDOWN, 135, 720), {.down = true, .held = true, .at = a}},
          {Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), {.held = true, .at = a}},
          {Finger(SDL_FINGERUP, 1, 0.5f, 0.5f), {.held = true, .at = a}},
          {MouseMotion(270, 480), {.held = true, .at = b}},
          {MouseButton(SDL_MOUSEBUTTONUP, 270, 480), {.up = true, .at = b}}}},
        {"the right button",
         {{MouseButton(SDL_MOUSEBUTTONDOWN, 135, 720, 0, SDL_BUTTON_RIGHT), {}},
          {MouseButton(SDL_MOUSEBUTTONUP, 135, 720, 0, SDL_BUTTON_RIGHT), {}}}},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.what);
        engine::Input input;
        engine::PointerMapping pointer;
        int step = 0;
        for (const auto& [event, seen] : g.steps) {
            SCOPED_TRACE(++step);
            pointer.Apply(event, window, drawable, input);
            EXPECT_EQ(input.PointerDown(), seen.down);
            EXPECT_EQ(input.PointerUp(), seen.up);
            EXPECT_EQ(input.PointerHeld(), seen.held);
            EXPECT_EQ(pointer.Held(), seen.held);
            EXPECT_EQ(input.PointerPosition(), seen.at);
            input.EndFrame();
        }
    }
}

// Runs xdotool with these arguments; its exit status.
int Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "/usr/bin/xdotool");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A window of its own on a virtual display, and an engine to feed.
class RealWindow : public testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT(testing_support::kNoWindow);
        if (!display_.Ready()) GTEST_SKIP() << display_.Reason();
        if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed (tools/install-deps.sh installs it)";
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        window = std::make_unique<engine::Window>(engine::WindowConfig{.title = "FlonkitInput"});
        ASSERT_TRUE(window->IsOpen()) << window->ErrorText();
        window->PollEvents(engine);
    }
    // Polls and runs frames until `done` answers true, for at most five seconds; `each` looks at
    // every frame's input before the frame ends.
    void RunUntil(const std::function<bool()>& done, const std::function<void(const engine::Input&)>& each) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < until) {
            window->PollEvents(engine, 20);
            each(engine.GetInput());
            engine.Frame(1.0f / 120.0f);
        }
    }

    testing_support::VirtualDisplay display_;
    std::unique_ptr<engine::Window> window;
    engine::Simulation sim;
    engine::Engine& engine = sim.GetEngine();
};

TEST_F(RealWindow, KeysReachTheEngineAsNamedKeysAndSpaceTaps) {
    ASSERT_EQ(Xdotool({"search", "--sync", "--name", "^FlonkitInput$", "windowfocus", "--sync", "key", "Up", "Return",
                       "p", "Escape", "space", "a"}),
              0);
    const std::set<Key> pressed{Key::Up, Key::Submit, Key::Pause, Key::Back};
    std::set<Key> seen;
    int downs = 0, ups = 0;
    Vector2 centre = window->DrawableSize() * 0.5f;
    RunUntil([&] { return seen == pressed && ups == 1; },
             [&](const engine::Input& in) {
                 for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right, Key::Submit, Key::Pause, Key::Back})
                     if (in.KeyPressed(k)) seen.insert(k);
                 downs += in.PointerDown();
                 ups += in.PointerUp();
                 if (in.PointerDown()) {
                     EXPECT_EQ(in.PointerPosition(), centre) << "Space taps at the centre";
                 }
             });
    EXPECT_EQ(seen, pressed);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1) << "the tap is let go by itself";
}

TEST_F(RealWindow, FingersReachTheEngineThroughTheWindowsEvents) {
    // A virtual display has no touch screen: the finger's events are put in SDL's queue as
    // its driver would put them.
    SDL_Event down = testing_support::Finger(SDL_FINGERDOWN, 4, 0.25f, 0.75f);
    SDL_Event up = testing_support::Finger(SDL_FINGERUP, 4, 0.25f, 0.75f);
    const Vector2 at = Vector2{window->DrawableSize().x * 0.25f, window->DrawableSize().y * 0.25f};
    int downs = 0, ups = 0;
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    RunUntil([&] { return downs > 0; }, [&](const engine::Input& in) { downs += in.PointerDown(); });
    EXPECT_EQ(engine.GetInput().PointerPosition(), at);
    ASSERT_EQ(SDL_PushEvent(&up), 1);
    RunUntil([&] { return ups > 0; }, [&](const engine::Input& in) { ups += in.PointerUp(); });
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
}

TEST_F(RealWindow, TheWheelAndADragReachTheEngine) {
    // Step by step, as the input of a frame keeps only where the pointer ended. Window
    // coordinates are from the top-left, the engine's pixels from the bottom-left.
    ASSERT_EQ(Xdotool({"search", "--sync", "--name", "^FlonkitInput$", "windowfocus", "--sync", "mousemove", "--window",
                       "%1", "270", "700", "click", "5", "click", "5"}),
              0);
    float top = window->DrawableSize().y;
    const engine::Input& input = engine.GetInput();
    float wheel = 0;
    RunUntil([&] { return wheel <= -2; },
             [&](const engine::Input& in) {
                 wheel += in.WheelDelta();
                 if (in.WheelDelta() != 0) {
                     EXPECT_NEAR(in.PointerPosition().y, top - 700, 1) << "over the pointer";
                 }
             });
    EXPECT_EQ(wheel, -2) << "two notches towards the player";

    struct Step {
        std::vector<std::string> xdotool;
        std::function<bool(const engine::Input&)> seen;
    };
    const Step steps[] = {
        {{"mousedown", "1"}, [](const engine::Input& in) { return in.PointerDown(); }},
        {{"mousemove", "--window", "%1", "270", "500"},
         [top](const engine::Input& in) { return in.PointerHeld() && std::fabs(in.PointerPosition().y - (top - 500)) < 1; }},
        {{"mouseup", "1"}, [](const engine::Input& in) { return in.PointerUp() && !in.PointerHeld(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.xdotool[0]);
        std::vector<std::string> args{"search", "--name", "^FlonkitInput$"};
        args.insert(args.end(), step.xdotool.begin(), step.xdotool.end());
        ASSERT_EQ(Xdotool(args), 0);
        bool seen = false;
        RunUntil([&] { return seen; }, [&](const engine::Input& in) { seen = seen || step.seen(in); });
        EXPECT_TRUE(seen);
    }
    EXPECT_NEAR(input.PointerPosition().y, top - 500, 1);
}

}  // namespace
