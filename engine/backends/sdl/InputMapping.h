// What the keyboard's keys and a game controller's buttons mean to the game: a named key of
// engine::Input, a tap at the window's centre, or nothing. Plain functions of SDL's own codes
// (SDL_Keycode, SDL_GameControllerButton), so the mapping can be checked without a device.
#pragma once

#include <optional>

#include "engine/input/Input.h"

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

}  // namespace engine
