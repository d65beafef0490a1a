// What the game-over screen does to share a run: once the frame is drawn, capture the screen
// and share the picture with the score's message.
#pragma once

#include <string>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/routine/Routine.h"
#include "platform/share/Share.h"

namespace testing_support {

inline engine::Routine PostScreenshot(engine::Engine& engine, std::string text) {
    co_await engine::EndOfFrame{};
    engine::Image shot = platform::CaptureScreen(engine);
    engine.GetSystem<platform::NativeShare>()->Share("Score", std::move(text), std::move(shot), "");
}

}  // namespace testing_support
