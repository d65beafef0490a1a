#include "game/screens/GiftCanvas.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UI.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/core/SettingsKeys.h"
#include "game/course/GemManager.h"
#include "game/screens/FadeControl.h"
#include "game/screens/GiftPiece.h"
#include "game/services/SoundManager.h"

namespace flonkit {

namespace {

using std::chrono::milliseconds;

DataManager& Data() { return *GameManager::Current->dataManager; }

template <class C>
void SetActive(C* component, bool on) {
    if (component) component->Object().SetActive(on);
}

// Switched on and brought in by its entrance animation, if it has one.
template <class C>
void Reveal(C* component) {
    if (!component) return;
    component->Object().SetActive(true);
    if (auto* animation = component->Object().template GetComponent<engine::UiAnimation>()) animation->PlayEntrance();
}

}  // namespace

int GiftCanvas::GiftWorth(int index) {
    switch (index) {
        case 0:
        case 1: return 75;
        case 2:
        case 3:
        case 4: return 100;
        case 5:
        case 6:
        case 7: return 125;
        case 8:
        case 9: return 150;
        case 10: return 200;
        default: return 0;
    }
}

milliseconds GiftCanvas::NextGiftIntervalFor(int givenGifts) {
    using namespace std::chrono;
    switch (givenGifts) {
        case 0: return seconds{15};
        case 1: return minutes{5};
        case 2: return minutes{15};
        case 3: return minutes{30};
        case 4: return hours{1};
        default: return hours{6};
    }
}

std::string GiftCanvas::CountdownText(milliseconds remaining) {
    using namespace std::chrono;
    if (remaining < milliseconds::zero()) remaining = milliseconds::zero();
    auto d = duration_cast<days>(remaining);
    auto h = duration_cast<hours>(remaining - d);
    auto m = duration_cast<minutes>(remaining - d - h);
    auto s = duration_cast<seconds>(remaining - d - h - m);
    auto f = remaining - d - h - m - s;
    // The constant form: [d.]hh:mm:ss[.fffffff], ticks of 100 ns.
    std::string c = d.count() > 0 ? fmt::format("{}.", d.count()) : std::string();
    c += fmt::format("{:02}:{:02}:{:02}", h.count(), m.count(), s.count());
    if (f.count() > 0) c += fmt::format(".{:07}", f.count() * 10000);
    return "Next Gift: " + c.substr(0, 8);
}

engine::DateTime GiftCanvas::lastGivenGiftDate() {
    engine::DateTime stored = Data().GetDate(keys::kLastGivenGiftDate, engine::kMinDate);
    if (stored != engine::kMinDate) return stored;
    engine::DateTime utc = GetEngine().GetClock().UtcNow();
    SetLastGivenGiftDate(utc);
    return utc;
}

void GiftCanvas::SetLastGivenGiftDate(engine::DateTime date) {
    // The store's one immediate write.
    Data().SetDate(keys::kLastGivenGiftDate, date, true);
}

int GiftCanvas::givenGiftCount() const { return Data().GetInt(keys::kGivenGiftCount, 0); }
void GiftCanvas::SetGivenGiftCount(int count) { Data().SetInt(keys::kGivenGiftCount, count, false); }
bool GiftCanvas::giftCanvasOpened() const { return Data().GetBool(keys::kGiftCanvasOpened, false); }
void GiftCanvas::SetGiftCanvasOpened(bool opened) { Data().SetBool(keys::kGiftCanvasOpened, opened, false); }

int GiftCanvas::pendingGift() const {
    int index = Data().GetInt(keys::kPendingGiftIndex, -1);
    return index >= 0 && static_cast<std::size_t>(index) < GiftList.size() ? index : -1;
}

bool GiftCanvas::isGiftReady() { return lastGivenGiftDate() + NextGiftInterval() < GetEngine().GetClock().UtcNow(); }

void GiftCanvas::Show() {
    Object().SetActive(true);
    Init();
    if (darkPanelFade && darkPanelFade->currentAlpha == 0) {
        darkPanelFade->stepSize = kDarkPanelStep;
        darkPanelFade->alphaTarget = 1;
    }
    BaseCanvas::Show();
    showTime = 0;
}

void GiftCanvas::ResetBox() {
    for (GiftPiece* piece : {giftTopRb, giftDownRb}) {
        if (!piece) continue;
        piece->Object().SetActive(false);
        piece->SetUseGravity(false);
        piece->velocity = {};
        piece->SetYaw(0);
        piece->SetLocalPosition({0, 0, 0});
    }
}

void GiftCanvas::Init() {
    SetGiftCanvasOpened(true);
    currentMovement = 0;
    direction = 1;
    selectedGiftIndex = -1;
    ResetBox();
    for (engine::UiText* label : {openText, continueText, nextGiftTimeText, notAvailableText}) SetActive(label, false);
    SetActive(notAvailableImage, false);
    if (openText) openText->GetTransform().SetLocalScale({1, 1, 1});
    // The rest waits for the network time, with frames going on; taps do nothing meanwhile.
    stateFlag = kWaiting;
    query_ = Helpers::GetNetworkTime(GetEngine());
    if (query_.Done()) InitWithTime(query_.Result());
}

void GiftCanvas::InitWithTime(engine::DateTime networkTime) {
    stateFlag = GetCurrentStateFlag(networkTime);
    ClearGifts();
    switch (stateFlag) {
        case 0:
            SetActive(giftTopRb, true);
            SetActive(giftDownRb, true);
            Reveal(openText);
            if (shineParticle) shineParticle->Play();
            giftGiven = false;
            SelectGift();
            break;
        case 3:
            Reveal(nextGiftTimeText);
            Reveal(continueText);
            Reveal(notAvailableImage);
            break;
        default:
            Reveal(continueText);
            Reveal(notAvailableText);
            Reveal(notAvailableImage);
            break;
    }
    if (stateFlag != 0 && shineParticle) {
        shineParticle->Stop();
        shineParticle->Clear();
    }
    // The half second in which taps do not close counts from here.
    showTime = 0;
    engine::Log().debug("GiftCanvas: state {} at {}", stateFlag, now.time_since_epoch().count());
}

int GiftCanvas::GetCurrentStateFlag(engine::DateTime networkTime) {
    now = networkTime;
    if (now < kNoNetworkBefore) return 4;
    // A gift drawn and not paid (the game was left before the second tap) is offered again.
    if (pendingGift() >= 0) return 0;
    return now > lastGivenGiftDate() + NextGiftInterval() ? 0 : 3;
}

void GiftCanvas::ClearGifts() {
    for (engine::GameObject* gift : GiftList)
        if (gift) gift->SetActive(false);
}

void GiftCanvas::SelectGift() {
    if (GiftList.empty()) return;
    if (int pending = pendingGift(); pending >= 0) {
        // Counted and dated when it was drawn.
        selectedGiftIndex = pending;
    } else {
        selectedGiftIndex = GetEngine().GetRandom().Range(0, static_cast<int>(GiftList.size()) - 1);
        SetGivenGiftCount(givenGiftCount() + 1);
        Data().SetInt(keys::kPendingGiftIndex, selectedGiftIndex, false);
        // Saved at once, with the count and the pending gift.
        SetLastGivenGiftDate(now);
    }
    if (engine::GameObject* gift = GiftList[static_cast<std::size_t>(selectedGiftIndex)]) gift->SetActive(true);
}

void GiftCanvas::Update() {
    engine::Engine& engine = GetEngine();
    if (Waiting()) {
        // An answer that comes while the screen closes is dropped.
        if (IsClosing() || !query_.Done()) return;
        InitWithTime(query_.Result());
        // A tap in this frame was made before the box or the labels were there.
        return;
    }
    float dt = engine.GetTime().DeltaTime();
    showTime += dt;
    if (engine.GetInput().PointerDown()) {
        switch (stateFlag) {
            case 0: OpenBox(); break;
            case 2:
                CollectGiftPrice();
                Close();
                break;
            case 3:
            case 4: Close(); break;
            default: break;
        }
    }
    now += milliseconds{std::llround(static_cast<double>(dt) * 1000.0)};
    if (nextGiftTimeText && nextGiftTimeText->Object().ActiveSelf()) {
        auto remaining = std::chrono::duration_cast<milliseconds>(lastGivenGiftDate() + NextGiftInterval() - now);
        nextGiftTimeText->SetText(CountdownText(remaining));
    }
}

void GiftCanvas::OpenBox() {
    stateFlag = 1;
    for (auto [piece, offset] : {std::pair{giftTopRb, engine::Vector3{0.6f, -1, 0.1f}},
                                 std::pair{giftDownRb, engine::Vector3{0.1f, -1, 0.1f}}}) {
        if (!piece) continue;
        piece->SetUseGravity(true);
        piece->AddExplosionForce(33, piece->Position() + offset, 0, 1);
    }
    if (openText) {
        if (auto* animation = openText->Object().GetComponent<engine::UiAnimation>()) animation->PlayExit();
        openText->Object().SetActive(false);
        openText->GetTransform().SetLocalScale({0, 0, 0});
    }
    if (giftCollectParticle && !giftCollectParticle->IsPlaying()) giftCollectParticle->Play();
    if (konfetiParticle) konfetiParticle->Play();
    StartRoutine(AnimationDelay(1));
    GameManager::Current->soundManager->Play_Sound("buy", 0.25f);
}

engine::Routine GiftCanvas::AnimationDelay(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // The next wait counts from the opening.
    SetLastGivenGiftDate(now);
    stateFlag = 2;
    // The labels come in faded out and their entrance fades them in: the UI kit's fade carries
    // the alpha, so the colour itself is the countdown's, whole.
    engine::Color colour = nextGiftTimeText ? nextGiftTimeText->color : engine::Color::White();
    if (continueText) continueText->color = colour;
    Reveal(continueText);
    Reveal(nextGiftTimeText);
}

void GiftCanvas::CollectGiftPrice() {
    if (giftGiven) return;
    giftGiven = true;
    Data().SetInt(keys::kPendingGiftIndex, -1, false);
    int worth = GiftWorth(selectedGiftIndex);
    if (worth == 0) return;
    GemManager& gems = *GameManager::Current->gemManager;
    gems.SetGemCount(gems.GemCount() + worth);
}

void GiftCanvas::Close() {
    if (showTime < 0.5f) return;
    showTime = -31;
    if (giftCollectParticle && giftCollectParticle->IsPlaying()) giftCollectParticle->Stop();
    if (konfetiParticle) konfetiParticle->Stop();
    if (darkPanelFade) {
        darkPanelFade->alphaTarget = 0;
        darkPanelFade->stepSize = kDarkPanelStep;
    }
    Hide();
}

void GiftCanvas::FixedUpdate() {
    if (Waiting()) return;
    float dt = GetEngine().GetTime().FixedDeltaTime();
    currentMovement = engine::Lerp(currentMovement, moveRange * static_cast<float>(direction), 0.55f * dt);
    if (std::fabs(currentMovement) >= 0.5f * moveRange) direction = -direction;
    if (giftsRb) giftsRb->GetTransform().SetLocalPosition({0, currentMovement * 80 - 40, 0});
    if (stateFlag != 0) return;
    for (GiftPiece* piece : {giftTopRb, giftDownRb}) {
        if (!piece) continue;
        piece->SetLocalPosition({0, currentMovement, 0});
        piece->SetYaw(piece->Yaw() + 60 * dt);
    }
}

void GiftCanvas::OnDisable() {
    // Whatever answer is still on its way belongs to a showing that is over.
    query_ = {};
}

}  // namespace flonkit
