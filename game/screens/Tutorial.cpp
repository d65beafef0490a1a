/*
 * Swaps one picture for the other on a timer and decides afresh every frame whether the picture is
 * drawn. Update adds the frame's time, sets visibility from the ball's state and flips when the
 * next switch is due, so the flipping goes on while the hand is hidden.
 */
#include "game/screens/Tutorial.h"

#include "engine/core/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/UiImage.h"
#include "game/core/GameManager.h"
#include "game/player/PlayerManager.h"

namespace flonkit {

namespace {
// Shown returns a reference, so the case with neither image nor renderer needs an empty texture
// that outlives the call.
const engine::TextureRef kNone;

// The run's ball is out and has not started jumping.
bool BallWaiting() {
    const GameManager* gm = GameManager::Current;
    const PlayerManager* ball = gm ? gm->activePlayerManager : nullptr;
    return ball && ball->Object().ActiveInHierarchy() && ball->playerStatus == PlayerStatus::Idle;
}
}  // namespace

// The renderer is looked up only without a UI image, so at most one of the two pointers is set and
// the paired tests below reach a single target.
void Tutorial::Awake() {
    image = Object().GetComponent<engine::UiImage>();
    worldImage = image ? nullptr : Object().GetComponent<engine::SpriteRenderer>();
    Reset();
}

void Tutorial::Reset() {
    ShowPicture(sprite1);
    SetImageEnabled(false);
    speed = 0.5f;
    timePast = 0;
    nextSwitchTime = 0.5f;
}

void Tutorial::Update() {
    timePast += GetEngine().GetTime().DeltaTime();
    SetImageEnabled(BallWaiting());
    // One flip a frame at most, so a long frame catches up over the next ones.
    if (timePast >= nextSwitchTime) {
        Flip();
        // Stepping from the due time, not from timePast, keeps the beat: at 1.7 s with a switch
        // due at 0.5, three successive frames flip and move it to 1.0, 1.5 and 2.0.
        nextSwitchTime += speed;
    }
}

void Tutorial::Flip() {
    const engine::TextureRef& shown = Shown();
    // With no picture shown or sprite1 unset this is false, and sprite1 is chosen next.
    bool first = shown && sprite1 && shown->Name().find(sprite1->Name()) != std::string::npos;
    ShowPicture(first ? sprite2 : sprite1);
}

const engine::TextureRef& Tutorial::Shown() const {
    if (image) return image->sprite;
    if (worldImage) return worldImage->texture;
    return kNone;
}

bool Tutorial::ImageEnabled() const {
    if (image) return image->Enabled();
    return worldImage && worldImage->Enabled();
}

void Tutorial::ShowPicture(const engine::TextureRef& picture) {
    if (image) image->sprite = picture;
    if (worldImage) worldImage->texture = picture;
}

void Tutorial::SetImageEnabled(bool on) {
    if (image) image->SetEnabled(on);
    if (worldImage) worldImage->SetEnabled(on);
}

}  // namespace flonkit
