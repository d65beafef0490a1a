/*
 * Takes a run through its stages: an entry point changes what must change at once, then starts a
 * routine that waits and does the rest. SpawnBall opens both new and revived runs, and ClearRun
 * closes each one, so a ball exists only between the two. FixedUpdate relies on
 * activePlayerManager for this and moves the camera only while it is set. Awake already reads the
 * settings store, so dataManager has to be set before it runs.
 */
#include "game/core/GameManager.h"

#include <climits>

#include "engine/core/Engine.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/core/DataManager.h"
#include "game/core/SettingsKeys.h"
#include "game/course/ColorChanger.h"
#include "game/course/GroundManager.h"
#include "game/player/CostumeManager.h"
#include "game/player/PlayerManager.h"
#include "game/screens/Screens.h"
#include "game/services/AdmobManager.h"
#include "game/services/RateManager.h"
#include "game/services/SoundManager.h"

namespace flonkit {

GameManager* GameManager::Current = nullptr;

// A second instance destroys its own object and skips Setup, so Current stays with the first and
// the launch is not counted twice.
void GameManager::Awake() {
    if (Current != nullptr && Current != this) {
        GetScene().Destroy(Object());
        return;
    }
    Current = this;
    Setup();
}

// The comparison matters when a duplicate dies: it must not clear the pointer to the instance
// still in use.
GameManager::~GameManager() {
    if (Current == this) Current = nullptr;
}

void GameManager::OnDestroy() {
    if (Current == this) Current = nullptr;
}

void GameManager::Setup() {
    GetEngine().SetVSyncCount(0);
    GetEngine().SetTargetFrameRate(120);
    play = false;
    // The saturating add holds the counter at the largest int instead of letting it overflow.
    SetGameStartCount(engine::SaturatingAdd(GameStartCount(), 1));
}

void GameManager::Start() {
    // One step's worth of the forward speed: 6 units per second whatever the step length.
    move = Current->cameraSpeed * GetEngine().GetTime().FixedDeltaTime() * Current->gameSpeed;
    rateManager->TryOpeningRatePopup();
}

void GameManager::Update() {
    if (mainCamera && colorChanger) mainCamera->backgroundColor = colorChanger->currentColor;
}

// Only x follows the ball; y and z stay as they are. A ball at x = -3 gives a target of -7.
// cameraSmoothVelocity carries the speed from one step to the next, which the smoothing needs.
void GameManager::FixedUpdate() {
    if (!activePlayerManager || !mainCamera) return;
    engine::Transform& camera = mainCamera->GetTransform();
    engine::Vector3 p = camera.Position();
    float target = activePlayerManager->rb->Position().x - kCameraLead;
    float x = engine::SmoothDamp(p.x, target, cameraSmoothVelocity, kCameraSmoothTime,
                                 std::numeric_limits<float>::infinity(), GetEngine().GetTime().DeltaTime());
    camera.SetPosition({x, p.y, p.z});
}

// These writes pass false for `instantly`, so a value reaches the disk when the store decides or
// at a later flush.
int GameManager::GameStartCount() const { return dataManager->GetInt(keys::kGameStartCount, 0); }
void GameManager::SetGameStartCount(int count) { dataManager->SetInt(keys::kGameStartCount, count, false); }
bool GameManager::IsTutorial() const { return dataManager->GetBool(keys::kIsTutorial, false); }
void GameManager::SetIsTutorial(bool tutorial) { dataManager->SetBool(keys::kIsTutorial, tutorial, false); }
bool GameManager::IsGraphicsHD() const { return dataManager->GetBool(keys::kIsGraphicsHD, true); }
void GameManager::SetIsGraphicsHD(bool hd) { dataManager->SetBool(keys::kIsGraphicsHD, hd, false); }

void GameManager::StartGame(float delay) { StartRoutine(StartGameWithDelay(delay)); }

void GameManager::SpawnBall() {
    engine::GameObject& ball = costumeManager->CreatePlayer({kSpawnX, kSpawnY, 0}, engine::Quaternion::Identity());
    activePlayerManager = &ball.RequireComponent<PlayerManager>();
    soundManager->Play_Sound("teleport", 0.2f);
    canvasManager->InGameCanvas->Show();
}

// Score and isFirstTour are reset only after the wait, so until then they still describe the
// previous run.
engine::Routine GameManager::StartGameWithDelay(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    SetScore(0);
    isFirstTour = true;
    play = true;
    SpawnBall();
}

// By the time the game-over screen is up, GameOverWithDelay is about to clear the run, so the
// revived ball starts at the spawn point on fresh tiles.
void GameManager::Revive() {
    canvasManager->GameOverCanvas->Hide();
    StartRoutine(ReviveWithDelay(1));
}

engine::Routine GameManager::ReviveWithDelay(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    // Score and isFirstTour stay: the revived run goes on and cannot be revived again.
    play = true;
    SpawnBall();
}

// The earlier scale is not remembered: 0.5 becomes 0, and the next call makes it 1.
void GameManager::PauseToggle() {
    engine::Time& time = GetEngine().GetTime();
    time.SetTimeScale(time.TimeScale() == 0 ? 1.0f : 0.0f);
}

// Needs a ball in play, as activePlayerManager is used unchecked. Making the body kinematic and
// switching gravity off holds the ball still for the second before ClearRun destroys it.
void GameManager::GameOver() {
    play = false;
    activePlayerManager->playerStatus = PlayerStatus::ElectroBuggy;
    costumeManager->ShockPlayer(*activePlayerManager);
    activePlayerManager->rb->SetIsKinematic(true);
    activePlayerManager->rb->SetUseGravity(false);
    StartRoutine(GameOverWithDelay(1.0f));
}

// The pointer is cleared along with the ball so that FixedUpdate stops following it and the camera
// stays at its home position.
void GameManager::ClearRun() {
    if (activePlayerManager) GetScene().Destroy(activePlayerManager->Object());
    activePlayerManager = nullptr;
    groundManager->SpawnStartingTiles();
    if (mainCamera) mainCamera->GetTransform().SetPosition({kCameraHomeX, kCameraHomeY, kCameraHomeZ});
}

engine::Routine GameManager::GameOverWithDelay(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    colorChanger->ResetColor(1);
    canvasManager->InGameCanvas->Hide();
    // The game-over screen learns whether this was the run's first life before it is cleared.
    canvasManager->GameOverCanvas->isFirstTour = isFirstTour;
    canvasManager->GameOverCanvas->Show();
    isFirstTour = false;
    ClearRun();
    // ClearRun leaves the score alone, so it is still this run's score here; a run that ended on 0
    // asks for no ad.
    if (Score() >= 1 && admobManager) admobManager->ShowInterstitialIfItIsTime();
}

// Ends the run without the game-over screen or an ad, and returns to the home screen after half a
// second. A ball must be in play.
void GameManager::GameCancel() {
    activePlayerManager->HidePlayer(true);
    activePlayerManager->playerStatus = PlayerStatus::Idle;
    play = false;
    StartRoutine(GameCancelWithDelay(0.5f));
}

engine::Routine GameManager::GameCancelWithDelay(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    colorChanger->ResetColor(1);
    canvasManager->InGameCanvas->Hide();
    canvasManager->HomeCanvas->Show();
    ClearRun();
}

// The new ball appears about 1.05 seconds after the call: 0.5 before the old run is cleared, then
// 0.55 in StartGame, which also resets the score.
void GameManager::Replay() {
    activePlayerManager->HidePlayer(true);
    activePlayerManager->playerStatus = PlayerStatus::Idle;
    play = false;
    StartRoutine(ReplayWithDelay(0.5f));
}

engine::Routine GameManager::ReplayWithDelay(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    colorChanger->ResetColor(1);
    ClearRun();
    StartGame(0.55f);
}

}  // namespace flonkit
