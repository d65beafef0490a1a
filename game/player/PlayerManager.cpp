/*
 * Drives one ball from spawn to death through its status. Update ages the ball, reveals it and
 * turns taps into jumps, while FixedUpdate reads the same status to advance or shake the body.
 * ScorePlayer closes the loop by returning the ball to Jumping after a pass. Awake must run first,
 * since the other methods use the pointers it looks up.
 */
#include "game/player/PlayerManager.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/math/Mathf.h"
#include "engine/render/Material.h"
#include "game/core/GameManager.h"
#include "game/course/ColorChanger.h"
#include "game/player/CostumeManager.h"
#include "game/services/SoundManager.h"

namespace flonkit {

void PlayerManager::Awake() {
    rb = &Object().RequireComponent<engine::Rigidbody>();
    bodyObject = &Object().Require("bodyBall");
    eyeObject = &Object().Require("eyes");
    kaşObject = &Object().Require("kaşes");
    costumesObject = &Object().Require("Costumes");
    HidePlayer(true);
    playerStatus = PlayerStatus::Idle;
    lifeTime = 0;
}

// Only the four children are switched; the ball's own object stays active, so Update can still run
// and show them later.
void PlayerManager::HidePlayer(bool isHide) {
    isPlayerVisible = !isHide;
    bodyObject->SetActive(!isHide);
    eyeObject->SetActive(!isHide);
    kaşObject->SetActive(!isHide);
    costumesObject->SetActive(!isHide);
}

void PlayerManager::Update() {
    GameManager& game = *GameManager::Current;
    engine::Engine& engine = GetEngine();
    lifeTime += engine.GetTime().DeltaTime();
    if (lifeTime > 0.2f && !isPlayerVisible && game.play) HidePlayer(false);
    // Taps count only from 0.75 s of age, so a ball revealed at 0.2 s can be seen for a while
    // before it reacts.
    if (!game.play || lifeTime < 0.75f) return;

    const engine::Input& input = engine.GetInput();
    // A time scale other than 1 blocks jumps. On a screen 1000 pixels high, a tap at y 849 jumps
    // and one at 850 does not.
    bool tap = input.PointerDown() && engine.GetTime().TimeScale() == 1 &&
               input.PointerPosition().y < kTapAreaHeight * input.ScreenSize().y;
    if (!tap) return;
    switch (playerStatus) {
        case PlayerStatus::Idle:
            playerStatus = PlayerStatus::Jumping;
            // The ball hangs as a kinematic body without gravity, so both are switched before
            // JumpUp applies its impulse.
            rb->SetIsKinematic(false);
            rb->SetUseGravity(true);
            JumpUp();
            break;
        case PlayerStatus::Jumping:
        case PlayerStatus::FrontHooping:
            JumpUp();
            break;
        case PlayerStatus::Hooping:
            JumpUp();
            // Uses up the one jump allowed off the rim; FixedUpdate does not advance the ball in
            // this status.
            playerStatus = PlayerStatus::ReservedJump;
            break;
        case PlayerStatus::ElectroBuggy:
        case PlayerStatus::ReservedJump:
            break;
    }
}

void PlayerManager::JumpUp() {
    StartRoutine(Blink(0.175f));
    // Clearing the old velocity first gives each jump the same strength, whether the ball was
    // falling or rising.
    rb->SetVelocity({0, 0, 0});
    rb->AddForce({0, jumpPower, 0}, engine::ForceMode::Impulse);
    GameManager::Current->soundManager->Play_Sound("jump", 0.225f);
}

void PlayerManager::ScorePlayer() {
    GameManager& game = *GameManager::Current;
    game.soundManager->Play_Sound("basket", 0.65f);
    game.SetScore(game.Score() + 1);
    // Tested after the point is added: going from 4 to 5 switches the colour, going from 5 to 6
    // does not.
    if (std::fmod(game.Score(), 5.0f) == 0) game.colorChanger->SwitchColor(1);
    // Must come before the status is overwritten below, or the extra jump after a rim jump would
    // be lost.
    if (playerStatus == PlayerStatus::ReservedJump) JumpUp();
    playerStatus = PlayerStatus::Jumping;
}

void PlayerManager::FixedUpdate() {
    GameManager& game = *GameManager::Current;
    switch (playerStatus) {
        case PlayerStatus::Jumping:
        case PlayerStatus::FrontHooping: {
            engine::Vector3 p = rb->Position();
            // Forward is towards negative x, by game.move per physics step: from x 2 with a move
            // of 0.1 the target is 1.9.
            rb->MovePosition({p.x - game.move, p.y, p.z});
            break;
        }
        case PlayerStatus::ElectroBuggy: {
            engine::Vector3 p = rb->Position();
            // Zero marks the anchor as not yet taken. Fixing it on the first step keeps later
            // shakes around one point instead of adding up.
            if (lastLivePos == engine::Vector3{0, 0, 0}) lastLivePos = p;
            auto t = static_cast<float>(GetEngine().GetTime().GameTime());
            rb->SetPosition({lastLivePos.x + 0.4f * engine::PerlinNoise(0, 30 * t),
                             lastLivePos.y + 0.4f * engine::PerlinNoise(30 * t, 0), p.z});
            break;
        }
        default:
            break;
    }
}

engine::Routine PlayerManager::Blink(float seconds) {
    CostumeManager& costumes = *GameManager::Current->costumeManager;
    engine::Material& eyes = *costumes.eyesMat;
    if (eyes.MainTexture() != costumes.eyesOpenTex) co_return;  // closed already, by another blink or a shock
    eyes.SetMainTexture(costumes.charMat->MainTexture());       // the eyes take the skin and look closed
    co_await engine::WaitForSeconds(seconds);
    // If play stopped during the wait, the eyes keep their present texture, so a shock look is not
    // wiped.
    if (GameManager::Current->play) eyes.SetMainTexture(costumes.eyesOpenTex);
}

}  // namespace flonkit
