#include "app/RunLog.h"

#include "engine/core/Engine.h"
#include "game/core/GameManager.h"
#include "game/course/GemManager.h"
#include "game/player/PlayerManager.h"
#include "game/screens/Screens.h"

namespace flonkit {
namespace {

// A revive brings its ball 1 s after the game-over screen starts closing.
constexpr double kReviveWait = 1.2;

}  // namespace

void RunLog::Update() {
    GameManager& game = *GameManager::Current;
    engine::Time& time = GetEngine().GetTime();
    bool ball = game.activePlayerManager != nullptr;
    if (ball) lastBallPosition = game.activePlayerManager->rb->Position();
    if (ball && !ball_ && game.play) {
        if (game.isFirstTour) {
            // A new run's ball (a replay may come straight from a game over).
            if (inRun_) EndRun();
            inRun_ = true;
            revives_ = 0;
            gemsAtStart_ = game.gemManager->GemCount();
            startTime_ = time.GameTime();
        } else if (inRun_) {
            ++revives_;
        }
        closingSince_.reset();
    }
    if (inRun_ && ball) {
        score_ = static_cast<int>(game.Score());
        endTime_ = time.GameTime();
    }
    ball_ = ball && game.play;
    if (!inRun_ || ball) return;
    // After the game over: ended once its screen has closed and no revived ball came.
    GameOverCanvas* over = game.canvasManager ? game.canvasManager->GameOverCanvas : nullptr;
    bool closing = !over || over->IsClosing() || !over->Object().ActiveSelf();
    if (!closing) {
        closingSince_.reset();
        return;
    }
    if (!closingSince_) closingSince_ = time.UnscaledTime();
    if (time.UnscaledTime() - *closingSince_ > kReviveWait) EndRun();
}

void RunLog::EndRun() {
    GameManager& game = *GameManager::Current;
    inRun_ = false;
    closingSince_.reset();
    RunResult r{score_, game.gemManager->GemCount() - gemsAtStart_, endTime_ - startTime_, revives_};
    results.push_back(r);
    if (onRunEnded) onRunEnded(static_cast<int>(results.size()), r);
}

}  // namespace flonkit
