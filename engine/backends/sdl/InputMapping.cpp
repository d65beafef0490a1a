#include "engine/backends/sdl/InputMapping.h"

#include <SDL.h>

namespace engine {

ButtonMeaning MeaningOfKeyboardKey(int keycode) {
    switch (keycode) {
        case SDLK_UP: return {.key = Key::Up};
        case SDLK_DOWN: return {.key = Key::Down};
        case SDLK_LEFT: return {.key = Key::Left};
        case SDLK_RIGHT: return {.key = Key::Right};
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return {.key = Key::Submit};
        case SDLK_p: return {.key = Key::Pause};
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return {.key = Key::Back};
        case SDLK_SPACE: return {.tap = true};
        default: return {};
    }
}

ButtonMeaning MeaningOfControllerButton(int button, bool focusShown) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return focusShown ? ButtonMeaning{.key = Key::Submit} : ButtonMeaning{.tap = true};
        case SDL_CONTROLLER_BUTTON_B: return {.key = Key::Back};
        case SDL_CONTROLLER_BUTTON_START: return {.key = Key::Pause};
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return {.key = Key::Up};
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return {.key = Key::Down};
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return {.key = Key::Left};
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return {.key = Key::Right};
        default: return {};
    }
}

void PointerMapping::Apply(const SDL_Event& e, Vector2 window, Vector2 drawable, Input& input) {
    auto fromWindow = [&](int x, int y) {
        float sx = window.x > 0 ? drawable.x / window.x : 1, sy = window.y > 0 ? drawable.y / window.y : 1;
        return Vector2{static_cast<float>(x) * sx, drawable.y - static_cast<float>(y) * sy};
    };
    auto fromFinger = [&] { return Vector2{e.tfinger.x * drawable.x, (1 - e.tfinger.y) * drawable.y}; };
    const bool mouse = (e.type == SDL_MOUSEMOTION && e.motion.which != SDL_TOUCH_MOUSEID) ||
                       ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) && e.button.which != SDL_TOUCH_MOUSEID);
    const bool finger = (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP || e.type == SDL_FINGERMOTION) &&
                        e.tfinger.touchId != SDL_MOUSE_TOUCHID;
    const bool holding = finger && holder_ == Holder::Finger && e.tfinger.fingerId == finger_;
    if (mouse && e.type == SDL_MOUSEMOTION) {
        // The mouse moves the pointer unless a finger holds it.
        if (holder_ != Holder::Finger) input.MovePointer(fromWindow(e.motion.x, e.motion.y));
    } else if (mouse && e.button.button == SDL_BUTTON_LEFT) {
        if (e.type == SDL_MOUSEBUTTONDOWN && holder_ == Holder::None) {
            holder_ = Holder::Mouse;
            input.PressPointer(fromWindow(e.button.x, e.button.y));
        } else if (e.type == SDL_MOUSEBUTTONUP && holder_ == Holder::Mouse) {
            holder_ = Holder::None;
            input.ReleasePointer(fromWindow(e.button.x, e.button.y));
        }
    } else if (finger && e.type == SDL_FINGERDOWN && holder_ == Holder::None) {
        holder_ = Holder::Finger;
        finger_ = e.tfinger.fingerId;
        input.PressPointer(fromFinger());
    } else if (holding && e.type == SDL_FINGERMOTION) {
        input.MovePointer(fromFinger());
    } else if (holding && e.type == SDL_FINGERUP) {
        holder_ = Holder::None;
        input.ReleasePointer(fromFinger());
    }
}

}  // namespace engine
