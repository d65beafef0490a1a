// What the keyboard's keys, a game controller's buttons, the mouse and the fingers mean to the
// game: a named key of engine::Input, a tap at the window's centre, the pointer, or nothing.
// Plain functions and a small state of SDL's own codes and events (SDL_Keycode,
// SDL_GameControllerButton, SDL_Event), so the mapping can be checked without a device.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/input/Input.h"
#include "engine/math/Vector.h"

union SDL_Event;

namespace engine {

struct ButtonMeaning {
    bool tap = false;  // pressed at the centre now, released in the next frame
    std::optional<Key> key;
    bool operator==(const ButtonMeaning&) const = default;
};

// Arrows, Enter (either), P, Escape and the back key; Space taps.
ButtonMeaning MeaningOfKeyboardKey(int sdlKeycode);
// A taps, or presses the focused button while the UI shows a focus; B is the back key, Start
// pauses, the D-pad moves like the arrows.
ButtonMeaning MeaningOfControllerButton(int sdlButton, bool focusShown);

// The game's one pointer, from the mouse's left button or a finger. The first of them to go
// down holds it until that same button or finger lets go, and the others are not heard
// meanwhile (a second finger, the mouse under a touch). Mouse events SDL makes up from touches,
// and touches it makes up from the mouse, are never heard: a touch is one tap, not two, whatever
// SDL_HINT_TOUCH_MOUSE_EVENTS and SDL_HINT_MOUSE_TOUCH_EVENTS were set to.
class PointerMapping {
public:
    // Applies a mouse button, mouse motion or finger event to `input`; other events are left
    // alone. The mouse's positions are in window units from the top-left (`window` is the
    // window's size in them), a finger's are fractions of the window from the top-left; both
    // reach `input` in drawable pixels from the bottom-left (`drawable` is the drawable's size).
    void Apply(const SDL_Event& event, Vector2 window, Vector2 drawable, Input& input);
    // A button or a finger holds the pointer down.
    bool Held() const { return holder_ != Holder::None; }

private:
    enum class Holder : std::uint8_t { None, Mouse, Finger };
    Holder holder_ = Holder::None;
    std::int64_t finger_ = 0;  // the finger that holds it
};

}  // namespace engine
