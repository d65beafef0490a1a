#include "app/Bot.h"

#include <algorithm>
#include <cmath>

#include "app/Buttons.h"
#include "game/core/GameManager.h"
#include "game/course/GroundManager.h"
#include "game/course/Tile.h"
#include "game/player/PlayerManager.h"
#include "game/scene/GameScene.h"
#include "game/screens/Screens.h"
#include "platform/core/Overlay.h"

namespace flonkit {
namespace {

constexpr float kHorizon = 2.2f;          // seconds looked ahead
constexpr float kCentreWindow = 0.5f;     // how far from the hoop's axis the ball may cross its plane
constexpr float kAim = 0.08f;             // where the bot likes it to cross
constexpr float kRimClearance = scene::kBallRadius + scene::kRimTube + 0.05f;

// What the bot sees of the next hoop: its pose now and how it moves.
struct HoopView {
    float step = 0.02f;  // the physics step the ball moves in
    engine::Vector3 centre;
    engine::Quaternion rotation;
    float speed = 0;     // vertical, units per second; 0 when it does not move
    float top = 0, bottom = 0;
    engine::Vector3 laser;  // bottom end of the beam's live part is the water
    bool laserLive = true;

    // One physics step of the hoop's motion, as the hoop itself moves: bouncing between its ends.
    void StepHeight(float& y, float& v) const {
        if (speed == 0) return;
        if (y >= top) v = -std::fabs(v);
        else if (y <= bottom) v = std::fabs(v);
        y += v * step;
    }
    // The hoop's centre height after t seconds.
    float HeightAfter(float t) const {
        float y = centre.y, v = speed;
        for (float s = 0; s < t; s += step) StepHeight(y, v);
        return y;
    }
};

enum class Outcome { Scores, Misses, Dies };

// Follows the ball's flight from (p, vy) step by step, as the physics moves it (velocity first,
// then position; `forward` units along -x per step), and tells what happens at the next hoop.
// `crossX`, when given, receives where (in the hoop's own frame) the flight crosses its plane.
Outcome Fly(engine::Vector3 p, float vy, float g, float forward, const HoopView& hoop, float* crossX = nullptr) {
    engine::Quaternion inverse = hoop.rotation.Inverse();
    // An upright hoop's frame is the world's shifted: turning by the identity would give back
    // the same numbers (up to the sign of a zero, which no test below can tell).
    const bool upright = hoop.rotation.x == 0 && hoop.rotation.y == 0 && hoop.rotation.z == 0 && hoop.rotation.w == 1;
    const float dt = hoop.step;
    float lastLocalY = 0;
    bool first = true;
    float hy = hoop.centre.y, hv = hoop.speed;  // the hoop moves along with the ball, step by step
    for (float t = 0; t < kHorizon; t += dt) {
        engine::Vector3 offset = p - engine::Vector3{hoop.centre.x, hy, hoop.centre.z};
        engine::Vector3 local = upright ? offset : inverse * offset;
        if (!first && lastLocalY > 0 && local.y <= 0) {
            if (crossX) *crossX = local.x;
            return std::fabs(local.x) < kCentreWindow ? Outcome::Scores : Outcome::Misses;
        }
        // Touching the rim from above or below spoils the pass.
        for (float side : {-1.0f, 1.0f}) {
            float dx = local.x - side * scene::kRimRadius, dy = local.y;
            if (dx * dx + dy * dy < kRimClearance * kRimClearance) return Outcome::Misses;
        }
        if (hoop.laserLive && p.x <= hoop.laser.x + scene::kBallRadius && p.y < GroundManager::kLaserHeight + scene::kBallRadius)
            return Outcome::Dies;
        if (p.y < 1.0f || p.y > scene::kCeilingDeathBottom - 1) return Outcome::Dies;
        lastLocalY = local.y;
        first = false;
        vy += g * dt;
        p.x -= forward;
        p.y += vy * dt;
        hoop.StepHeight(hy, hv);
    }
    return Outcome::Misses;
}

// The centre of the clickable button named `name` on `canvas`, where a player would press it.
std::optional<engine::Vector2> ButtonCentre(const BaseCanvas& canvas, std::string_view name) {
    return flonkit::ButtonCentre(canvas.Object(), name);
}

}  // namespace

std::optional<engine::Vector2> Bot::ScreenButton(engine::Engine& engine, bool playWanted, bool lastRun) {
    GameManager* game = GameManager::Current;
    if (!game || !game->canvasManager) return std::nullopt;
    CanvasManager& screens = *game->canvasManager;
    float dt = engine.GetTime().UnscaledDeltaTime();
    long long frame = engine.GetTime().FrameCount();
    auto up = [](const BaseCanvas* c) { return c && c->IsOpen() && c->ReceivesInput(); };
    bool homeUp = up(screens.HomeCanvas) && !game->activePlayerManager && !game->play;
    GameOverCanvas* over = screens.GameOverCanvas;
    bool overUp = up(over) && over->buttonLock <= 0;
    homeSeconds_ = homeUp ? homeSeconds_ + dt : 0;
    gameOverSeconds_ = overUp ? gameOverSeconds_ + dt : 0;
    if (!over || !over->Object().ActiveSelf()) extraLifeTried_ = false;
    if (frame - lastScreenFrame_ < 30) return std::nullopt;  // the last press has yet to land
    if (layer_ && layer_->ModalUp()) return std::nullopt;   // a service's window first
    std::optional<engine::Vector2> press;
    if (homeUp && homeSeconds_ > kScreenLook && playWanted) {
        press = ButtonCentre(*screens.HomeCanvas, "PlayButton");
        if (!press) press = ButtonCentre(*screens.HomeCanvas, "PlayButton2");
    } else if (overUp && gameOverSeconds_ > kScreenLook) {
        if (!extraLifeTried_ && static_cast<int>(game->Score()) >= kExtraLifeScore) {
            extraLifeTried_ = true;
            press = ButtonCentre(*over, "ExtraLifeButton");
        }
        if (!press) press = ButtonCentre(*over, lastRun ? "HomeButton" : "ReplayButton");
    }
    if (press) lastScreenFrame_ = frame;
    return press;
}

std::optional<engine::Vector2> Bot::ServiceButton(engine::Engine& engine) {
    // Asked before every frame: the layer is looked up once, and the buttons are laid out only
    // when the bot may press one.
    if (layerEngine_ != &engine || !layer_) {
        layerEngine_ = &engine;
        layer_ = engine.GetSystem<platform::OverlayLayer>();
    }
    if (!layer_) return std::nullopt;
    long long frame = engine.GetTime().FrameCount();
    // How long a window has been up: a player reads a dialog before answering it, and waits out
    // the game-over screen's lock before closing an advert, so that the taps that close it
    // never land on the screen below. A window is what takes all input (a dialog, an advert, a
    // service's screen); the banner and toasts leave the game playable and are not answered.
    bool windowUp = layer_->ModalUp();
    windowSeconds_ = windowUp ? windowSeconds_ + engine.GetTime().UnscaledDeltaTime() : 0;
    if (!windowUp || frame - lastServiceFrame_ < 30) return std::nullopt;  // or the last press has yet to land
    for (const platform::Overlay::Button& b : layer_->VisibleButtons()) {
        // The rate dialog: "Later". An advert, a leaderboard or achievements screen: closed. A
        // rewarded video is watched to its end ("Close video" is never pressed), a banner never
        // clicked.
        bool press = b.enabled && ((b.name == "Later" && windowSeconds_ > kReadingTime) ||
                                   (b.name == "Close" && windowSeconds_ > kAdvertLock));
        if (press) {
            lastServiceFrame_ = frame;
            return b.Centre();
        }
    }
    return std::nullopt;
}

bool Bot::WantsTap(engine::Engine& engine) {
    GameManager* game = GameManager::Current;
    if (!game || !game->play || !game->activePlayerManager) return false;
    PlayerManager& ball = *game->activePlayerManager;
    long long frame = engine.GetTime().FrameCount();
    if (ball.lifeTime < 0.8f) return false;
    if (ball.playerStatus == PlayerStatus::ElectroBuggy || ball.playerStatus == PlayerStatus::ReservedJump) return false;
    auto tap = [&] {
        if (frame - lastTapFrame_ < 4) return false;  // no faster than a person taps
        lastTapFrame_ = frame;
        return true;
    };
    if (ball.playerStatus == PlayerStatus::Idle) return tap();

    engine::Vector3 p = ball.rb->Position();
    float vy = ball.rb->Velocity().y;
    // The ball only moves in physics steps: between two of them a tap now or a frame later
    // lands in the same step, so there is nothing new to decide.
    if (p == lastPosition_ && vy == lastVy_) return false;
    lastPosition_ = p;
    lastVy_ = vy;
    if (engine_ != &engine) {
        engine_ = &engine;
        physics_ = &engine.SystemOf<engine::PhysicsWorld>();
    }
    float g = physics_->Gravity().y;
    float jump = ball.jumpPower / ball.rb->Mass();
    bool advancing = ball.playerStatus == PlayerStatus::Jumping || ball.playerStatus == PlayerStatus::FrontHooping;
    float forward = advancing ? game->move : 0;  // per physics step

    // The nearest live hoop the ball has not yet passed.
    const Tile* next = nullptr;
    for (const Tile* tile : game->groundManager->tileList) {
        if (tile->destroyStarted || !tile->Object().ActiveInHierarchy()) continue;
        if (tile->GetTransform().Position().x < p.x + 0.8f) {
            next = tile;
            break;
        }
    }
    if (!next) return false;  // nothing left to aim at: the run is lost
    HoopView hoop;
    hoop.step = engine.GetTime().FixedDeltaTime();
    hoop.centre = next->GetTransform().Position();
    hoop.rotation = next->GetTransform().Rotation();
    if (next->movementActive) {
        hoop.speed = next->movementSpeed;
        hoop.top = next->movementStartPoint.y;
        hoop.bottom = next->movementEndPoint.y;
    }
    hoop.laser = next->laserMesh->GetTransform().Position();
    // Like a person, the bot judges each hoop's place a little wrong.
    if (aimedHoop_ != next) {
        aimedHoop_ = next;
        aim_ = random_.Range(-aimError_, aimError_);
    }
    hoop.centre.x += aim_;

    // Just through the hoop and still inside its volumes: let the pass count before jumping.
    engine::Vector3 rel = hoop.rotation.Inverse() * (p - hoop.centre);
    if (rel.y < 0.2f && rel.y > -1.8f && std::fabs(rel.x) < scene::kRimRadius && vy < 0) return false;
    Outcome wait = Fly(p, vy, g, forward, hoop);
    if (wait == Outcome::Scores) return false;
    float crossNow = 0;
    Outcome now = Fly(p, jump, g, forward, hoop, &crossNow);
    if (now == Outcome::Scores) {
        // Tapping later moves the crossing towards -x: wait for the ball to cross near the axis,
        // unless waiting one more step would lose the chance.
        engine::Vector3 later = p;
        float laterVy = vy + g * hoop.step;
        later.x -= forward;
        later.y += laterVy * hoop.step;
        bool laterScores = Fly(later, jump, g, forward, hoop) == Outcome::Scores;
        if (crossNow <= kAim || !laterScores) return tap();
        return false;
    }
    // Neither lands it yet. Keep the ball high enough for a later tap to, without flying off.
    float hoopY = hoop.HeightAfter(std::max(0.0f, (p.x - hoop.centre.x) / std::max(forward, 0.01f) * hoop.step));
    if (vy < 0 && p.y < hoopY - 0.6f) return tap();
    if (wait == Outcome::Dies && now != Outcome::Dies && vy < 0) return tap();
    return false;
}

}  // namespace flonkit
