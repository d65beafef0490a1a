// What the player did this frame: the primary pointer (mouse or first touch), the named keys
// (arrows, submit, pause, back) and the screen size. Positions are in pixels from the
// bottom-left corner. Backends and the headless driver write it between frames; game code
// only reads it. Which keyboard keys and controller buttons stand for which key is the
// backend's business; the UI reads FocusShown() to tell a controller's A what to do.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

// Something drawn over the game that takes the player's input while it is up (a service's own
// window: an advert, a dialog). What it takes never reaches the game or its screens.
class InputInterceptor {
public:
    // Key: any named key but the back key, which comes as Back.
    enum class Kind { PointerDown, PointerUp, Back, Wheel, Key };
    virtual ~InputInterceptor() = default;
    // True when it takes the event. `position` is in pixels from the bottom-left.
    virtual bool TakeInput(Kind kind, Vector2 position) = 0;
};

// The keys the game and its screens listen for. Back is the phone's back key (Escape).
enum class Key : std::uint8_t { Up, Down, Left, Right, Submit, Pause, Back };

class Input {
public:
    // The primary pointer went down in this frame.
    bool PointerDown() const { return pointerDown_; }
    // The primary pointer went up in this frame.
    bool PointerUp() const { return pointerUp_; }
    // The primary pointer is held down.
    bool PointerHeld() const { return pointerHeld_; }
    Vector2 PointerPosition() const { return pointerPosition_; }
    // Mouse wheel movement this frame, in notches (positive away from the player).
    float WheelDelta() const { return wheel_; }
    // The key went down in this frame (a key held down counts once).
    bool KeyPressed(Key key) const { return (keys_ & Bit(key)) != 0; }
    bool BackPressed() const { return KeyPressed(Key::Back); }
    // A UI focus is on show (written by the UI each frame): a controller's A presses it
    // instead of tapping.
    bool FocusShown() const { return focusShown_; }
    Vector2 ScreenSize() const { return screenSize_; }

    // Writers, for backends and the headless driver. An interceptor that is up sees each event
    // first; what it takes leaves the game's input as it was (a release still ends a hold, so
    // that a press the game saw is never left held).
    void PressPointer(Vector2 position) {
        if (Intercepted(InputInterceptor::Kind::PointerDown, position)) return;
        pointerDown_ = true;
        pointerHeld_ = true;
        pointerPosition_ = position;
    }
    void MovePointer(Vector2 position) { pointerPosition_ = position; }
    void ReleasePointer(Vector2 position) {
        bool taken = Intercepted(InputInterceptor::Kind::PointerUp, position);
        pointerHeld_ = false;
        if (taken) return;
        pointerUp_ = true;
        pointerPosition_ = position;
    }
    void Scroll(float notches) {
        if (Intercepted(InputInterceptor::Kind::Wheel, pointerPosition_)) return;
        wheel_ += notches;
    }
    void PressKey(Key key) {
        if (Intercepted(key == Key::Back ? InputInterceptor::Kind::Back : InputInterceptor::Kind::Key, {})) return;
        keys_ = static_cast<std::uint8_t>(keys_ | Bit(key));
    }
    void PressBack() { PressKey(Key::Back); }
    void SetFocusShown(bool shown) { focusShown_ = shown; }
    // Interceptors are asked newest first; they are not owned and must be removed before they go.
    void AddInterceptor(InputInterceptor* interceptor) { interceptors_.push_back(interceptor); }
    void RemoveInterceptor(InputInterceptor* interceptor) { std::erase(interceptors_, interceptor); }
    void SetScreenSize(Vector2 size) { screenSize_ = size; }
    // Clears what lasts only one frame; the engine calls it when a frame ends.
    void EndFrame() {
        pointerDown_ = pointerUp_ = false;
        keys_ = 0;
        wheel_ = 0;
    }

private:
    static constexpr std::uint8_t Bit(Key key) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(key)); }
    bool Intercepted(InputInterceptor::Kind kind, Vector2 position) {
        for (auto i = interceptors_.rbegin(); i != interceptors_.rend(); ++i)
            if ((*i)->TakeInput(kind, position)) return true;
        return false;
    }

    std::vector<InputInterceptor*> interceptors_;
    bool pointerDown_ = false;
    bool pointerUp_ = false;
    bool pointerHeld_ = false;
    bool focusShown_ = false;
    std::uint8_t keys_ = 0;  // one bit a Key
    float wheel_ = 0;
    Vector2 pointerPosition_;
    Vector2 screenSize_{540, 960};
};

}  // namespace engine
