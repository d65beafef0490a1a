// The desktop's clipboard, for text a player may want to paste elsewhere (a shared score's
// message). A windowed application installs the SDL one (engine/backends/sdl/SdlClipboard.h);
// headless there is none, and callers skip it. Main thread only.
#pragma once

#include <string>

#include "engine/core/System.h"

namespace engine {

class Clipboard : public System {
public:
    // Replaces the clipboard's text; false when the desktop refused it.
    virtual bool SetText(const std::string& text) = 0;
    // The clipboard's text now; empty when it holds none.
    virtual std::string Text() const = 0;
};

}  // namespace engine
