// The hub of the game: holds the managers every part reaches through it, owns the state of
// the run (play, Score, isFirstTour), runs the flows that start, pause, end, cancel, replay and
// revive a run as timed routines, and moves the camera along with the ball.
// Exactly one exists; it is GameManager::Current from its creation.
#pragma once

#include <string>

#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"

namespace engine {
class Camera;
}

namespace flonkit {

class AdmobManager;
class CanvasManager;
class ColorChanger;
class CostumeManager;
class DataManager;
class GemManager;
class GroundManager;
class HSVColorChanger;
class NotificationManager;
class PlayerManager;
class RateManager;
class SoundManager;
class StatsManager;
class WaterManager;

class GameManager final : public engine::Behaviour {
public:
    static constexpr const char* GAME_NAME = "Flonkit";

    static GameManager* Current;

    GameManager() = default;
    GameManager(const GameManager& other) = default;
    ~GameManager() override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    void StartGame(float delay);
    engine::Routine StartGameWithDelay(float seconds);
    void Revive();
    engine::Routine ReviveWithDelay(float seconds);
    // Time scale 0 becomes 1; anything else becomes 0.
    void PauseToggle();
    void GameOver();
    engine::Routine GameOverWithDelay(float seconds);
    void GameCancel();
    engine::Routine GameCancelWithDelay(float seconds);
    void Replay();
    engine::Routine ReplayWithDelay(float seconds);

    // Launches of the game, counted at every start.
    int GameStartCount() const;
    void SetGameStartCount(int count);
    bool IsTutorial() const;
    void SetIsTutorial(bool tutorial);
    // Decorative effects on; nothing writes it, so it reads true unless the store says otherwise.
    bool IsGraphicsHD() const;
    void SetIsGraphicsHD(bool hd);

    float Score() const { return score_; }
    void SetScore(float score) { score_ = score; }

    // Where a run's ball appears, and where the camera rests between runs.
    static constexpr float kSpawnX = -3, kSpawnY = 15;
    static constexpr float kCameraHomeX = 0, kCameraHomeY = 15, kCameraHomeZ = 30;
    // The camera stays this far ahead (towards +x) of the ball, reaching it in about 0.225 s.
    static constexpr float kCameraLead = 4, kCameraSmoothTime = 0.225f;

    // The managers and the main camera, each set by the scene assembly as it makes them (a new
    // manager is a field here and one line in BuildGameScene).
    CanvasManager* canvasManager = nullptr;
    DataManager* dataManager = nullptr;
    SoundManager* soundManager = nullptr;
    StatsManager* statsManager = nullptr;
    RateManager* rateManager = nullptr;
    AdmobManager* admobManager = nullptr;
    GroundManager* groundManager = nullptr;
    WaterManager* waterManager = nullptr;
    CostumeManager* costumeManager = nullptr;
    GemManager* gemManager = nullptr;
    NotificationManager* notificationManager = nullptr;
    ColorChanger* colorChanger = nullptr;
    HSVColorChanger* hsvColorChanger = nullptr;
    engine::Camera* mainCamera = nullptr;
    float cameraSpeed = 6;
    float gameSpeed = 1;
    PlayerManager* activePlayerManager = nullptr;
    bool play = false;
    bool isFirstTour = true;
    float move = 0;
    float cameraSmoothVelocity = 0;
    // The application's store identifier, in reverse-domain form: configuration, set by the
    // scene assembly (a placeholder until the configuration names the real one).
    std::string GAME_IDENTIFIER = "com.example.flonkit";
    // The game's page in the Android store, a secure web link: configuration, set by the scene
    // assembly from the store page and GAME_IDENTIFIER.
    std::string GAME_ANDROID_MARKET_URL = "https://play.google.com/store/apps/details?id=com.example.flonkit";

private:
    void Setup();
    // Creates the run's ball and opens the run: shared by a new run and a revive.
    void SpawnBall();
    // The end of a run: ball gone, fresh track, camera home.
    void ClearRun();

    float score_ = 0;
};

}  // namespace flonkit
