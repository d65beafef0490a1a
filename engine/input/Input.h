// What the player did this frame: the primary pointer (mouse or first touch), the back key,
// and the screen size. Positions are in pixels from the bottom-left corner.
// Backends and the headless driver write it between frames; game code only reads it.
#pragma once

#include "engine/math/Vector.h"

namespace engine {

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

    // Writers, for backends and the headless driver.
    void PressPointer(Vector2 position) {
        pointerDown_ = true;
        pointerHeld_ = true;
        pointerPosition_ = position;
    }
    void MovePointer(Vector2 position) { pointerPosition_ = position; }
    void ReleasePointer(Vector2 position) {
        pointerUp_ = true;
        pointerHeld_ = false;
        pointerPosition_ = position;
    }
    void Scroll(float notches) { wheel_ += notches; }
    void PressBack() { backPressed_ = true; }
    void SetScreenSize(Vector2 size) { screenSize_ = size; }
    // Clears what lasts only one frame; the engine calls it when a frame ends.
    void EndFrame() {
        pointerDown_ = pointerUp_ = backPressed_ = false;
        wheel_ = 0;
    }

private:
    bool pointerDown_ = false;
    bool pointerUp_ = false;
    bool pointerHeld_ = false;
    bool backPressed_ = false;
    float wheel_ = 0;
    Vector2 pointerPosition_;
    Vector2 screenSize_{540, 960};
};

}  // namespace engine
