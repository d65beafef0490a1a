// Asks the player to rate the game in the store, through the platform's rate dialog. The game
// manager consults it once a launch, before its first frame: the dialog opens from the third
// launch on and, once answered, waits three launches after "Later", six after "No, thanks"
// and for ever after "Rate app". A dialog closed without an answer opens again next launch.
// The target launch is kept in the settings store; the store link names the game's store id.
#pragma once

#include <climits>
#include <string>

#include "engine/scene/Behaviour.h"
#include "platform/popups/Popups.h"

namespace flonkit {

class RateManager final : public engine::Behaviour {
public:
    // The target that means "never again".
    static constexpr int kRated = 999999;

    RateManager();

    void OnDestroy() override;

    // Once a launch: opens the dialog when the launch count has reached the target.
    void TryOpeningRatePopup();
    // The dialog's answer, in the Android and the Apple form; the same behaviour.
    void onRatePopUpClose(platform::AndroidRateResult result);
    void onRatePopUpClose(platform::AppleRateResult result);
    // The changes of the target without the log lines, for a prompt of the game's own.
    void RemindButtonPressed();
    void DeclinedButtonPressed();
    void RateButtonPressed();

    // The launch from which the dialog opens; nextTryInterval when nothing is stored.
    int NextRatePopupTarget() const;
    void SetNextRatePopupTarget(int target);

    // "market://details?id=" and the game's store identifier.
    std::string StoreLink() const;

    std::string header;
    std::string text = "Please rate to support future updates!";
    int nextTryInterval = 3;
    bool ratePopupShowned = false;

private:
    // The target moved on by `launches`, never past INT_MAX.
    void MoveTargetBy(int launches);
};

}  // namespace flonkit
