/*
 * Carries a rate dialog's answer as a word from whichever thread gives it to the game's events.
 * AnswerRateDialog sends the word from ResultName, and Receive turns it back with ParseRateResult;
 * both read one table, so the two directions cannot drift apart.
 */
#include "platform/popups/Popups.h"

#include <array>
#include <utility>

#include "engine/log/Log.h"

namespace platform {
namespace {

constexpr std::array<std::pair<AndroidRateResult, const char*>, 6> kResults{{
    {AndroidRateResult::YES, "YES"},
    {AndroidRateResult::NO, "NO"},
    {AndroidRateResult::RATED, "RATED"},
    {AndroidRateResult::REMIND, "REMIND"},
    {AndroidRateResult::DECLINED, "DECLINED"},
    {AndroidRateResult::CLOSED, "CLOSED"},
}};

}  // namespace

const char* FailureName(PopupsFailure failure) {
    switch (failure) {
        case PopupsFailure::None: return "none";
        case PopupsFailure::DialogAlreadyUp: return "a rate dialog is up already";
        case PopupsFailure::EmptyToast: return "empty toast";
        case PopupsFailure::ToastQueueFull: return "too many toasts waiting";
        case PopupsFailure::StoreLinkNotOpened: return "the store link was not opened";
    }
    return "?";
}

const char* ResultName(AndroidRateResult result) {
    for (auto [r, name] : kResults)
        if (r == result) return name;
    // A value outside the enum becomes a word ParseRateResult does not know, so Receive logs it
    // and raises no event.
    return "?";
}

std::optional<AndroidRateResult> ParseRateResult(std::string_view name) {
    for (auto [r, n] : kResults)
        if (name == n) return r;
    return std::nullopt;
}

// Matching is exact, case included: "REMIND" raises both events with the value 3, the Android one
// first, while "remind" raises neither.
void Popups::Receive(const platform::Answer& answer) {
    if (answer.event != "rate.closed") {
        engine::Log().debug("popups: unknown answer {}", answer.event);
        return;
    }
    std::optional<AndroidRateResult> result = ParseRateResult(answer.text);
    if (!result) {
        engine::Log().warn("popups: the rate dialog {} answered '{}', which is no result", answer.number, answer.text);
        return;
    }
    onRateDialogClosed.Raise(*result);
    // The Apple dialog has every result but CLOSED, under the same numbers.
    if (*result != AndroidRateResult::CLOSED) onAppleRateDialogClosed.Raise(static_cast<AppleRateResult>(*result));
}

}  // namespace platform
