// A scripted player: a plain-text list of what a player does, played through the same input
// path as a person (presses at the named buttons' laid-out centres, taps), windowed or
// headless, recorded like any session. For the full-session tests and for anyone who wants
// to see a particular screen.
//
//   # a comment
//   until HomeCanvas              wait until that screen is open and takes taps (at most 15 s)
//   press HomeCanvas PlayButton   press the button of that name on that screen ("A/B": B below A)
//   tap                           a tap at mid-screen
//   fall                          no taps until the run is over (at most 15 s)
//   wait 1.5                      seconds, the pause included
//   shot home.png                 a PNG of the window (the file is written when there is one)
//   measure                       the window's closing figures (frames, late frames, longest
//                                 gap, draw calls, CPU) count from here on
//   key down                      a key press: up, down, left, right, submit, pause or back
//   scroll -3                     the wheel turned at mid-screen, in notches (negative: towards
//                                 the player, down a list)
//
// A step that cannot be done (no such button, a wait that runs out) ends the session with
// the line's number and why.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace flonkit {

struct TourStep {
    enum class Kind { Until, Press, Tap, Fall, Wait, Shot, Measure, Key, Scroll } kind = Kind::Wait;
    std::string screen;  // Until, Press
    std::string name;    // Press: the button; Shot: the file
    double seconds = 0;  // Wait
    float notches = 0;   // Scroll
    engine::Key key = engine::Key::Submit;  // Key
    int line = 0;
};

// The steps of a tour file, or why it cannot be read (with its line).
struct TourFile {
    std::vector<TourStep> steps;
    std::string error;
};
TourFile ReadTour(const std::filesystem::path& path);
TourFile ParseTour(const std::string& text);

class Tour {
public:
    explicit Tour(std::vector<TourStep> steps) : steps_(std::move(steps)) {}

    struct Action {
        std::optional<engine::Vector2> tap;  // press here in the next frame
        std::optional<std::filesystem::path> shot;  // capture the window after the next frame
        bool measure = false;  // the window's figures start again before the next frame
        std::optional<engine::Key> key;             // pressed in the next frame
        std::optional<float> scroll;                // notches, with the pointer at mid-screen
    };
    // Looked at before each frame.
    Action BeforeFrame(engine::Engine& engine);
    bool Done() const { return next_ >= steps_.size(); }
    // Why the tour stopped short, with its line; empty while it goes well.
    const std::string& Failure() const { return failure_; }

private:
    void Fail(const TourStep& step, const std::string& why);
    void Advance();

    std::vector<TourStep> steps_;
    std::size_t next_ = 0;
    double stepStarted_ = -1;  // unscaled time the current step began
    long long lastPressFrame_ = -1000;
    std::string failure_;
};

}  // namespace flonkit
