// The pop-up service for tests and replays: notes every dialog and toast the game asked for,
// with the frame it asked in, and answers a dialog only when the test says so (the answer then
// reaches the game at the start of the next frame). Left alone it never answers, like a player
// who walked away, so a replay can give the game the recorded answers instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/popups/Popups.h"

namespace platform {

class ScriptedPopups final : public Popups {
public:
    explicit ScriptedPopups(engine::Engine& engine) : Popups(engine) {}

    struct DialogRequest {
        std::int64_t handle;
        std::int64_t frame;
        RateDialog dialog;
    };
    struct ToastRequest {
        std::int64_t handle;
        std::int64_t frame;
        std::string text;
    };
    std::vector<DialogRequest> dialogs;
    std::vector<ToastRequest> toasts;

    // The player answers dialog `handle`.
    void FinishRateDialog(std::int64_t handle, AndroidRateResult result) { AnswerRateDialog(handle, result); }

protected:
    PopupsFailure OpenRateDialog(std::int64_t handle, const RateDialog& dialog) override {
        dialogs.push_back({handle, GetEngine().GetTime().FrameCount(), dialog});
        return PopupsFailure::None;
    }
    PopupsFailure OpenToast(std::int64_t handle, const std::string& text) override {
        toasts.push_back({handle, GetEngine().GetTime().FrameCount(), text});
        return PopupsFailure::None;
    }
};

}  // namespace platform
