/*
 * Moves text to and from the clipboard through SDL, which hands Text a buffer that is copied
 * before SDL_free gives it back.
 */
#include "engine/backends/sdl/SdlClipboard.h"

#include <SDL.h>

#include "engine/log/Log.h"

namespace engine {

bool SdlClipboard::SetText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    Log().debug("clipboard: {}", SDL_GetError());
    return false;
}

std::string SdlClipboard::Text() const {
    char* text = SDL_GetClipboardText();
    std::string copy = text ? text : "";
    SDL_free(text);
    return copy;
}

}  // namespace engine
