#include "game/services/RateManager.h"

#include <algorithm>

#include <spdlog/fmt/fmt.h>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/SettingsKeys.h"

namespace flonkit {
namespace {

using AndroidForm = void (RateManager::*)(platform::AndroidRateResult);

// Adds without going past INT_MAX (or below INT_MIN, for a target a damaged store left negative).
int SaturatingAdd(int a, int b) {
    long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

}  // namespace

RateManager::RateManager() : header(fmt::format("Like {0}?", GameManager::GAME_NAME)) {}

void RateManager::OnDestroy() {
    if (auto* popups = GetEngine().GetSystem<platform::Popups>())
        popups->onRateDialogClosed.Remove<static_cast<AndroidForm>(&RateManager::onRatePopUpClose)>(this);
}

int RateManager::NextRatePopupTarget() const {
    return GameManager::Current->dataManager->GetInt(keys::kNextRatePopupTarget, nextTryInterval);
}

void RateManager::SetNextRatePopupTarget(int target) {
    GameManager::Current->dataManager->SetInt(keys::kNextRatePopupTarget, target, false);
}

std::string RateManager::StoreLink() const {
    return fmt::format("market://details?id={0}", GameManager::Current->GAME_IDENTIFIER);
}

void RateManager::TryOpeningRatePopup() {
    if (GameManager::Current->GameStartCount() < NextRatePopupTarget()) return;
    auto* popups = GetEngine().GetSystem<platform::Popups>();
    if (!popups) {
        engine::Log().error("RateManager: no pop-up service is installed");
        return;
    }
    platform::RateDialog dialog;
    dialog.title = header;
    dialog.message = text;
    dialog.storeLink = StoreLink();
    popups->ShowRateDialog(dialog);
    // Once only, however many launches of this object's life ask.
    constexpr AndroidForm handler = &RateManager::onRatePopUpClose;
    popups->onRateDialogClosed.Remove<handler>(this);
    popups->onRateDialogClosed.Add<handler>(this);
    ratePopupShowned = true;
}

void RateManager::onRatePopUpClose(platform::AndroidRateResult result) {
    switch (result) {
        case platform::AndroidRateResult::DECLINED:
            engine::Log().debug("Decline button pressed");
            DeclinedButtonPressed();
            break;
        case platform::AndroidRateResult::REMIND:
            engine::Log().debug("Remind button pressed");
            RemindButtonPressed();
            break;
        default:  // RATED, and YES, NO and CLOSED as well
            engine::Log().debug("Rate button pressed");
            RateButtonPressed();
            break;
    }
}

void RateManager::onRatePopUpClose(platform::AppleRateResult result) {
    // The Apple results are the Android ones under the same numbers, without CLOSED.
    onRatePopUpClose(static_cast<platform::AndroidRateResult>(result));
}

void RateManager::RemindButtonPressed() { MoveTargetBy(nextTryInterval); }
void RateManager::DeclinedButtonPressed() { MoveTargetBy(SaturatingAdd(nextTryInterval, nextTryInterval)); }
void RateManager::RateButtonPressed() { SetNextRatePopupTarget(kRated); }

void RateManager::MoveTargetBy(int launches) {
    // From the stored target, not the launch count: unanswered launches do not push it on.
    SetNextRatePopupTarget(SaturatingAdd(NextRatePopupTarget(), launches));
}

}  // namespace flonkit
