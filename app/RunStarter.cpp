#include "app/RunStarter.h"

#include "engine/core/Engine.h"
#include "game/core/GameManager.h"
#include "game/course/GemManager.h"
#include "game/player/PlayerManager.h"

namespace flonkit {

void RunStarter::Start() {
    results.reserve(static_cast<std::size_t>(runsWanted > 0 ? runsWanted : 256));  // no growing at a game over
    GameManager::Current->StartGame(0.55f);
}

void RunStarter::Update() {
    GameManager& game = *GameManager::Current;
    if (game.activePlayerManager) {
        lastBallPosition = game.activePlayerManager->rb->Position();
        if (!inRun_ && game.play) {
            inRun_ = true;
            gemsAtStart_ = game.gemManager->GemCount();
            startTime_ = GetEngine().GetTime().GameTime();
        }
        return;
    }
    if (!inRun_) return;
    // The game over has cleared the ball away: the run is over.
    inRun_ = false;
    RunResult r{static_cast<int>(game.Score()), game.gemManager->GemCount() - gemsAtStart_,
                GetEngine().GetTime().GameTime() - startTime_};
    results.push_back(r);
    if (onRunEnded) onRunEnded(static_cast<int>(results.size()), r);
    if (runsWanted == 0 || static_cast<int>(results.size()) < runsWanted)
        game.StartRoutine(game.StartGameWithDelay(0.5f));
}

}  // namespace flonkit
