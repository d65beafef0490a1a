// The clipboard of the desktop the window is on, through SDL: it needs SDL's video subsystem
// started (a window open), and the main thread.
#pragma once

#include "engine/core/Clipboard.h"

namespace engine {

class SdlClipboard final : public Clipboard {
public:
    bool SetText(const std::string& text) override;
    std::string Text() const override;
};

}  // namespace engine
