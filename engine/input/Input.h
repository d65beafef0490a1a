// What the player did this frame: the primary pointer (mouse or first touch), the back key,
// and the screen size. Positions are in pixels from the bottom-left corner.
// Backends and the headless driver write it between frames; game code only reads it.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {

// Something drawn over the game that takes the player's input while it is up (a service's own
// window: an advert, a dialog). What it takes never reaches the game or its screens.
class InputInterceptor {
public:
    enum class Kind { PointerDown, PointerUp, Back, Wheel };
    virtual ~InputInterceptor() = default;
    // True when it takes the event. `position` is in pixels from the bottom-left.
    virtual bool TakeInput(Kind kind, Vector2 position) = 0;
};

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
    bool BackPressed() const { return backPressed_; }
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
    void PressBack() {
        if (Intercepted(InputInterceptor::Kind::Back, {})) return;
        backPressed_ = true;
    }
    // Interceptors are asked newest first; they are not owned and must be removed before they go.
    void AddInterceptor(InputInterceptor* interceptor) { interceptors_.push_back(interceptor); }
    void RemoveInterceptor(InputInterceptor* interceptor) { std::erase(interceptors_, interceptor); }
    void SetScreenSize(Vector2 size) { screenSize_ = size; }
    // Clears what lasts only one frame; the engine calls it when a frame ends.
    void EndFrame() {
        pointerDown_ = pointerUp_ = backPressed_ = false;
        wheel_ = 0;
    }

private:
    bool Intercepted(InputInterceptor::Kind kind, Vector2 position) {
        for (auto i = interceptors_.rbegin(); i != interceptors_.rend(); ++i)
            if ((*i)->TakeInput(kind, position)) return true;
        return false;
    }

    std::vector<InputInterceptor*> interceptors_;
    bool pointerDown_ = false;
    bool pointerUp_ = false;
    bool pointerHeld_ = false;
    bool backPressed_ = false;
    float wheel_ = 0;
    Vector2 pointerPosition_;
    Vector2 screenSize_{540, 960};
};

}  // namespace engine
