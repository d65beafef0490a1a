// SDL's mouse and finger events made by hand, as a device would deliver them, for the window's
// pointer mapping (engine/backends/sdl/InputMapping.h).
#pragma once

#include <SDL_events.h>
#include <SDL_touch.h>

#include <cstdint>

namespace testing_support {

// A finger of the touch screen `touch` at (x, y), fractions of the window from the top-left.
inline SDL_Event Finger(SDL_EventType type, std::int64_t finger, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.tfinger.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = 1;
    return e;
}
// A touch SDL made up from the mouse (SDL_HINT_MOUSE_TOUCH_EVENTS).
inline SDL_Event FingerFromMouse(SDL_EventType type, float x, float y) { return Finger(type, 0, x, y, SDL_MOUSE_TOUCHID); }

// The mouse's button (the left one unless told) at (x, y), window units from the top-left.
inline SDL_Event MouseButton(SDL_EventType type, int x, int y, std::uint32_t which = 0, std::uint8_t button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.button.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}
inline SDL_Event MouseMotion(int x, int y, std::uint32_t which = 0) {
    SDL_Event e{};
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// What SDL makes of a touch for programs that read only the mouse (SDL_HINT_TOUCH_MOUSE_EVENTS).
inline SDL_Event MouseFromTouch(SDL_EventType type, int x, int y) { return MouseButton(type, x, y, SDL_TOUCH_MOUSEID); }

}  // namespace testing_support
