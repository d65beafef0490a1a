/*
 * Turns the text of a tour into a list of steps, then plays them by being asked once before each
 * frame. A look at the current step leaves it waiting, moves on through Advance or ends the tour
 * through Fail. What the player does goes back to the caller as an Action, which the caller has to
 * carry out. Presses, taps, keys and scrolls share one frame counter, so they are spaced from each
 * other whatever their kind.
 */
#include "app/Tour.h"

#include <cmath>
#include <fstream>
#include <utility>
#include <sstream>

#include "app/Buttons.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "game/core/GameManager.h"
#include "game/screens/BaseCanvas.h"

namespace flonkit {
namespace {

// Bounds `until` and `fall` only; a `wait` lasts as long as its own line says.
constexpr double kLongestWait = 15;  // seconds a waiting step may take

std::optional<engine::Key> KeyNamed(const std::string& name) {
    using engine::Key;
    static const std::pair<const char*, Key> kKeys[] = {
        {"up", Key::Up},         {"down", Key::Down},   {"left", Key::Left}, {"right", Key::Right},
        {"submit", Key::Submit}, {"pause", Key::Pause}, {"back", Key::Back},
    };
    for (auto [named, key] : kKeys)
        if (name == named) return key;
    return std::nullopt;
}

// A missing object, or one without a BaseCanvas, counts as not up yet, so `until` can wait for a
// screen that is still to be created.
bool ScreenUp(engine::Engine& engine, const std::string& name) {
    engine::GameObject* root = engine.GetScene().Find(name);
    auto* canvas = root ? root->GetComponent<BaseCanvas>() : nullptr;
    return canvas && canvas->IsOpen() && canvas->ReceivesInput();
}

}  // namespace

// Stops at the first bad line. The steps before it stay in the result, so look at `error` before
// using `steps`.
TourFile ParseTour(const std::string& text) {
    TourFile file;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        // Cut before the words are split, so no name can hold a '#': "shot a#1.png" asks for "a".
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::string verb;
        // Blank and comment lines make no step but have been counted, so reported numbers match
        // the file.
        if (!(words >> verb)) continue;
        TourStep step;
        step.line = line;
        bool ok = true;
        if (verb == "until") {
            step.kind = TourStep::Kind::Until;
            ok = static_cast<bool>(words >> step.screen);
        } else if (verb == "press") {
            step.kind = TourStep::Kind::Press;
            ok = static_cast<bool>(words >> step.screen >> step.name);
        } else if (verb == "tap") {
            step.kind = TourStep::Kind::Tap;
        } else if (verb == "fall") {
            step.kind = TourStep::Kind::Fall;
        } else if (verb == "wait") {
            step.kind = TourStep::Kind::Wait;
            ok = static_cast<bool>(words >> step.seconds) && step.seconds >= 0 && step.seconds <= 3600;
        } else if (verb == "shot") {
            step.kind = TourStep::Kind::Shot;
            ok = static_cast<bool>(words >> step.name);
        } else if (verb == "measure") {
            step.kind = TourStep::Kind::Measure;
        } else if (verb == "key") {
            step.kind = TourStep::Kind::Key;
            std::string name;
            auto key = (words >> name) ? KeyNamed(name) : std::nullopt;
            ok = key.has_value();
            if (key) step.key = *key;
        } else if (verb == "scroll") {
            step.kind = TourStep::Kind::Scroll;
            ok = static_cast<bool>(words >> step.notches) && std::abs(step.notches) <= 100;
        } else {
            file.error = "line " + std::to_string(line) + ": unknown step \"" + verb + "\"";
            return file;
        }
        // A leftover word is an error too: "tap 3" is refused, not played as a plain tap.
        std::string extra;
        if (!ok || (words >> extra)) {
            file.error = "line " + std::to_string(line) + ": \"" + verb + "\" is not written as its comment says";
            return file;
        }
        file.steps.push_back(step);
    }
    return file;
}

TourFile ReadTour(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return {{}, path.string() + ": cannot be read"};
    std::ostringstream text;
    text << in.rdbuf();
    // Exactly 1048576 bytes still pass; one more is refused before any parsing.
    if (text.str().size() > (1u << 20)) return {{}, path.string() + ": longer than a tour can be"};
    return ParseTour(text.str());
}

void Tour::Fail(const TourStep& step, const std::string& why) {
    failure_ = "tour line " + std::to_string(step.line) + ": " + why;
    // Past the last step, so Done() holds after a failure as well; only Failure() tells the two
    // endings apart.
    next_ = steps_.size();
}

void Tour::Advance() {
    ++next_;
    // Negative means not yet looked at: the next BeforeFrame starts the new step's time.
    stepStarted_ = -1;
}

// Finishes at most one step a call, so even steps that need no waiting take a frame each.
Tour::Action Tour::BeforeFrame(engine::Engine& engine) {
    Action action;
    if (Done()) return action;
    const TourStep& step = steps_[next_];
    // Unscaled: a wait goes on while the game is paused, as the screens do.
    double now = engine.GetTime().UnscaledTime();
    long long frame = engine.GetTime().FrameCount();
    if (stepStarted_ < 0) {
        stepStarted_ = now;
        engine::Log().debug("tour: line {} from frame {}", step.line, frame + 1);
    }
    double waited = now - stepStarted_;
    GameManager* game = GameManager::Current;
    switch (step.kind) {
        case TourStep::Kind::Until:
            // Looked at before the time limit, so a screen that is up at a late look still passes.
            if (ScreenUp(engine, step.screen)) Advance();
            else if (waited > kLongestWait) Fail(step, step.screen + " did not open");
            break;
        case TourStep::Kind::Press: {
            // A press lands over two frames: the next one waits for it to have been taken.
            if (frame - lastPressFrame_ < 3) break;
            // Looked up once, with no waiting: a button that is not there fails the tour at once,
            // so put an `until` before the press. After a press at frame 100, this is reached at
            // 103 at the earliest.
            engine::GameObject* root = engine.GetScene().Find(step.screen);
            std::optional<engine::Vector2> at = root ? ButtonCentre(*root, step.name) : std::nullopt;
            if (!at) {
                Fail(step, step.screen + " has no button \"" + step.name + "\" that can be pressed now");
                break;
            }
            action.tap = at;
            lastPressFrame_ = frame;
            Advance();
            break;
        }
        case TourStep::Kind::Tap:
            if (frame - lastPressFrame_ < 3) break;
            action.tap = engine.GetInput().ScreenSize() * 0.5f;
            lastPressFrame_ = frame;
            Advance();
            break;
        case TourStep::Kind::Fall:
            // With no game yet this keeps waiting; with a run already over it passes at the first
            // look.
            if (game && !game->play) Advance();
            else if (waited > kLongestWait) Fail(step, "the run did not end");
            break;
        case TourStep::Kind::Wait:
            if (waited >= step.seconds) Advance();
            break;
        case TourStep::Kind::Key:
            // Spaced like presses, so that each lands in a frame of its own.
            if (frame - lastPressFrame_ < 3) break;
            action.key = step.key;
            lastPressFrame_ = frame;
            Advance();
            break;
        case TourStep::Kind::Scroll:
            if (frame - lastPressFrame_ < 3) break;
            action.scroll = step.notches;
            lastPressFrame_ = frame;
            Advance();
            break;
        case TourStep::Kind::Shot:
            // Not spaced from presses: a shot right after one is asked for at the very next look,
            // so a screen that takes longer to change needs a `wait` or `until` between.
            action.shot = step.name;
            Advance();
            break;
        case TourStep::Kind::Measure:
            action.measure = true;
            Advance();
            break;
    }
    return action;
}

}  // namespace flonkit
