// Native pop-ups: the rate dialog (a title, a message and three answers: "Rate app", "Later",
// "No, thanks") and toasts (a short text shown near the bottom for a couple of seconds, which
// takes no input). What the dialog's answer is reaches the game as an event on the main loop;
// a dialog closed without an answer (the back key, the window closed) reports nothing at all.
// "Rate app" opens the dialog's store link through the URL opener (platform/url) and reports
// RATED even when the link could not be opened.
// Limits: one rate dialog at a time (a second while one is up is refused); toasts queue up
// behind each other, a few at most. Depends on platform/core and, for the desktop stand-in,
// on engine/text and the URL opener.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Event.h"
#include "platform/core/Service.h"

namespace platform {

enum class PopupsFailure {
    None,
    DialogAlreadyUp,     // a rate dialog is on screen already; the new one is not shown
    EmptyToast,          // a toast with no text
    ToastQueueFull,      // too many toasts waiting; the new one is dropped
    StoreLinkNotOpened,  // "Rate app" could not open the store link (RATED is reported anyway)
};
const char* FailureName(PopupsFailure failure);

// The Android dialog's results. The desktop dialog reports RATED, REMIND and DECLINED.
enum class AndroidRateResult { YES = 0, NO = 1, RATED = 2, REMIND = 3, DECLINED = 4, CLOSED = 5 };
// The Apple dialog's results: the same without CLOSED.
enum class AppleRateResult { YES = 0, NO = 1, RATED = 2, REMIND = 3, DECLINED = 4 };

const char* ResultName(AndroidRateResult result);
std::optional<AndroidRateResult> ParseRateResult(std::string_view name);

// What the rate dialog shows. The labels are the pop-up service's own.
struct RateDialog {
    std::string title;
    std::string message;
    std::string storeLink;  // opened by "Rate app"
    std::string rateLabel = "Rate app";
    std::string remindLabel = "Later";
    std::string declineLabel = "No, thanks";
};

// A request as the service took it: its handle (1, 2, 3... in the order of the requests, the
// same in a replay) and why it was refused, if it was.
struct PopupRequest {
    std::int64_t handle = 0;
    PopupsFailure failure = PopupsFailure::None;
};

class Popups : public Service {
public:
    explicit Popups(engine::Engine& engine) : Service(engine, "popups") {}

    // Opens the rate dialog. Its answer comes as onRateDialogClosed (and, for the results an
    // Apple dialog has, onAppleRateDialogClosed) at the start of a later frame.
    PopupRequest ShowRateDialog(const RateDialog& dialog) { return {++requests_, OpenRateDialog(requests_, dialog)}; }
    // Shows `text` for a couple of seconds, after any toast already waiting.
    PopupRequest ShowToast(const std::string& text) {
        ++requests_;
        if (text.empty()) return {requests_, PopupsFailure::EmptyToast};
        return {requests_, OpenToast(requests_, text)};
    }

    // The rate dialog's answer, in the Android form and in the Apple form.
    Event<AndroidRateResult> onRateDialogClosed;
    Event<AppleRateResult> onAppleRateDialogClosed;

protected:
    virtual PopupsFailure OpenRateDialog(std::int64_t handle, const RateDialog& dialog) = 0;
    virtual PopupsFailure OpenToast(std::int64_t handle, const std::string& text) = 0;
    // Any thread: the dialog `handle` was answered.
    void AnswerRateDialog(std::int64_t handle, AndroidRateResult result) {
        Answer("rate.closed", handle, ResultName(result));
    }
    void Receive(const platform::Answer& answer) override;

private:
    std::int64_t requests_ = 0;
};

}  // namespace platform
