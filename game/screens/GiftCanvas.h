// The gift screen: once in a while a box to open. The waits grow with the gifts given (15 s,
// 5 min, 15 min, 30 min, 1 h, then 6 h), counted on network time so that moving the device
// clock does not bring a gift sooner. A due gift shows a closed box that bobs and turns; a tap
// bursts it open and reveals one of eleven gifts worth 75 to 200 gems; the next tap pays them
// and closes the screen. Otherwise a countdown, or without network time a not-available panel.
// The network time is asked for when the screen shows and waited for while frames go on:
// until it comes taps do nothing, the labels stay hidden and the box stands still; an answer
// that comes after the screen closed is dropped. A drawn gift is kept (stored) until it is
// paid: a quit or close before the second tap offers the same gift, unopened, next time.
// Layout and looks belong to the scene assembly, which sets the scene fields.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "engine/routine/Routine.h"
#include "engine/time/DateTime.h"
#include "game/core/Helpers.h"
#include "game/screens/BaseCanvas.h"

namespace engine {
class GameObject;
class UiImage;
class UiParticles;
class UiText;
}  // namespace engine

namespace flonkit {

class FadeControl;
class GiftPiece;

class GiftCanvas final : public BaseCanvas {
public:
    // The dark panel fades by this much per frame both ways.
    static constexpr float kDarkPanelStep = 2.0f / 45.0f;
    // Network times before this mean there is none.
    static constexpr engine::DateTime kNoNetworkBefore = engine::MakeDate(1950, 1, 1);
    // Whilst the network time is on its way.
    static constexpr int kWaiting = -1;

    GiftCanvas() = default;
    GiftCanvas(const GiftCanvas& other) = default;

    // Scene values.
    FadeControl* darkPanelFade = nullptr;
    engine::UiText* openText = nullptr;
    engine::UiText* continueText = nullptr;
    engine::UiText* nextGiftTimeText = nullptr;
    engine::UiText* notAvailableText = nullptr;
    GiftPiece* giftTopRb = nullptr;
    GiftPiece* giftDownRb = nullptr;
    engine::GameObject* giftsRb = nullptr;
    engine::UiParticles* konfetiParticle = nullptr;
    engine::UiParticles* shineParticle = nullptr;
    engine::UiParticles* giftCollectParticle = nullptr;
    engine::UiImage* notAvailableImage = nullptr;
    std::vector<engine::GameObject*> GiftList;

    float moveRange = 0.65f;
    float currentMovement = 0;
    int direction = 1;
    int stateFlag = 0;
    int selectedGiftIndex = -1;
    bool giftGiven = true;
    engine::DateTime now{};
    float showTime = 0;

    // The gems gift `index` is worth (0 outside 0 to 10).
    static int GiftWorth(int index);
    // The wait before the next gift after `givenGifts` gifts.
    static std::chrono::milliseconds NextGiftIntervalFor(int givenGifts);
    // "Next Gift: " and the first 8 characters of `remaining` as [d.]hh:mm:ss[.fffffff].
    static std::string CountdownText(std::chrono::milliseconds remaining);

    // Stored state. Reading a missing or unreadable date stores the device's UTC time at once.
    engine::DateTime lastGivenGiftDate();
    void SetLastGivenGiftDate(engine::DateTime date);
    int givenGiftCount() const;
    void SetGivenGiftCount(int count);
    bool giftCanvasOpened() const;
    void SetGiftCanvasOpened(bool opened);
    // The gift drawn and not yet paid (stored), or -1.
    int pendingGift() const;
    std::chrono::milliseconds NextGiftInterval() const { return NextGiftIntervalFor(givenGiftCount()); }
    // A gift is due by the device clock (strictly earlier): the home screen's gift button shines.
    bool isGiftReady();
    // The network time has not come yet for this showing.
    bool Waiting() const { return stateFlag == kWaiting; }

    void Show() override;
    std::string ClassName() const override { return "GiftCanvas"; }

    void Start() override { HideNow(); }
    void Update() override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    void Init();
    // The rest of Init, once the network time has come.
    void InitWithTime(engine::DateTime networkTime);
    int GetCurrentStateFlag(engine::DateTime networkTime);
    void ClearGifts();
    void SelectGift();
    void OpenBox();
    void CollectGiftPrice();
    void Close();
    engine::Routine AnimationDelay(float seconds);
    void ResetBox();

    NetworkTimeQuery query_;
};

}  // namespace flonkit
