// The pop-ups a player sees on the desktop, drawn in the game's window over everything else:
// the rate dialog, a white card over a darkened game with its title, message and three
// buttons stacked below the middle of the window (so the Space key, which taps the middle,
// lands on the message and answers nothing), which takes every input while it is up; and
// toasts, a dark rounded strip near the bottom that fades in and out and takes no input.
// The back key (Escape) closes the dialog without an answer, as does closing the window.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "platform/core/Overlay.h"
#include "platform/popups/Popups.h"

namespace platform {

struct DesktopPopupsConfig {
    float toastSeconds = 2.0f;       // how long a toast is up, its fades included (a short toast)
    float toastFadeSeconds = 0.25f;  // fade in, and fade out
    std::size_t toastsWaiting = 4;   // toasts queued behind the one shown; more are dropped
};

class DesktopPopups final : public Popups {
public:
    explicit DesktopPopups(engine::Engine& engine, DesktopPopupsConfig config = {});
    ~DesktopPopups() override;

    // What is on screen now: the dialog shown (or null), the toast's text (or null) and opacity.
    const RateDialog* DialogShown() const;
    const std::string* ToastShown() const;
    float ToastOpacity() const;

    // The rate dialog's buttons for a window of `screen` pixels, in the order Rate, Later, No.
    struct DialogLayout {
        engine::Vector2 panelMin, panelMax;  // the card, without its title and message
        Overlay::Button buttons[3];
        float scale;                          // 1 on a 540 x 960 window
    };
    static DialogLayout LayOut(engine::Vector2 screen, const RateDialog& dialog);

protected:
    PopupsFailure OpenRateDialog(std::int64_t handle, const RateDialog& dialog) override;
    PopupsFailure OpenToast(std::int64_t handle, const std::string& text) override;

private:
    class DialogWindow;
    class ToastStrip;
    // "Rate app": the store link goes to the URL opener; RATED whether it opened or not.
    void Rate(std::int64_t handle, const RateDialog& dialog);

    DesktopPopupsConfig config_;
    OverlayLayer* layer_;
    std::unique_ptr<DialogWindow> dialog_;
    std::unique_ptr<ToastStrip> toasts_;
};

}  // namespace platform
