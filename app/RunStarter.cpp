#include "app/RunStarter.h"

#include "engine/core/Engine.h"
#include "engine/math/Mathf.h"
#include "game/core/GameManager.h"
#include "game/course/GemManager.h"
#include "game/player/PlayerManager.h"
#include "game/services/AdmobManager.h"
#include "game/services/NotificationManager.h"
#include "game/services/StatsManager.h"
#include "platform/ads/Ads.h"

namespace flonkit {
namespace {

// A revive brings the ball back 1 s after the payout; a video window gone this long without
// it paid nothing.
constexpr double kReviveWait = 1.5;
// A video that never shows (it was taken by another window) is given up after this.
constexpr double kVideoWait = 3;
// A player reads the game-over screen this long before pressing for an extra life.
constexpr double kThinkTime = 0.5;

}  // namespace

void RunStarter::Start() {
    results.reserve(static_cast<std::size_t>(runsWanted > 0 ? runsWanted : 256));  // no growing at a game over
    GameManager::Current->StartGame(0.55f);
}

void RunStarter::Update() {
    GameManager& game = *GameManager::Current;
    WatchAdverts();
    if (game.activePlayerManager) {
        lastBallPosition = game.activePlayerManager->rb->Position();
        if (game.play && videoSince_) {  // the extra life was granted: the run goes on
            videoSince_.reset();
            videoClosedAt_.reset();
            ++revives_;
        }
        if (!inRun_ && game.play) {
            inRun_ = true;
            revives_ = 0;
            gemsAtStart_ = game.gemManager->GemCount();
            startTime_ = GetEngine().GetTime().GameTime();
        }
        if (game.play) firstTour_ = game.isFirstTour;
        return;
    }
    if (!inRun_) return;
    double now = GetEngine().GetTime().UnscaledTime();
    if (videoSince_) {
        bool paidNothing = videoClosedAt_ && now - *videoClosedAt_ > kReviveWait;
        bool neverShown = !videoOpened_ && now - *videoSince_ > kVideoWait;
        if (!paidNothing && !neverShown) return;
        videoSince_.reset();
        videoClosedAt_.reset();
        EndRun();
        return;
    }
    if (offerSince_) {
        // A player first closes an advert that came up with the game over, then presses.
        if (advertUp_ || now - *offerSince_ < kThinkTime) return;
        offerSince_.reset();
        if (game.admobManager->IsIncentivizedAdAvailable() && wantsExtraLife(static_cast<int>(game.Score()))) {
            game.admobManager->PlayIncentivizedAd(IncentivizedType::ExtraLife);
            videoSince_ = now;
            videoOpened_ = false;
            return;
        }
        EndRun();
        return;
    }
    // The game over has cleared the ball away.
    if (ReportGameOver(static_cast<int>(game.Score())) && wantsExtraLife) {
        offerSince_ = now;
        return;
    }
    EndRun();
}

// What the game knows of the adverts comes from their events (which a replay gives back as
// they came), never from the windows of the service that shows them.
void RunStarter::WatchAdverts() {
    AdmobManager* admob = GameManager::Current->admobManager;
    if (!admob) return;
    using Args = const platform::EventArgs&;
    // Each new interstitial is a new object (perhaps where the last one was): told by its handle.
    if (admob->interstitial && admob->interstitial->Handle() != watchedInterstitial_) {
        watchedInterstitial_ = admob->interstitial->Handle();
        admob->interstitial->OnAdOpening.Add([this](const platform::Ad&, Args) { advertUp_ = true; });
        admob->interstitial->OnAdClosed.Add([this](const platform::Ad&, Args) { advertUp_ = false; });
    }
    if (admob->rewardBasedVideo && !watchingVideo_) {
        watchingVideo_ = true;  // one rewarded-video object for the whole application
        admob->rewardBasedVideo->OnAdOpening.Add([this](const platform::Ad&, Args) { videoOpened_ = true; });
        admob->rewardBasedVideo->OnAdClosed.Add([this](const platform::Ad&, Args) {
            if (videoSince_) videoClosedAt_ = GetEngine().GetTime().UnscaledTime();
        });
    }
}

bool RunStarter::ReportGameOver(int score) {
    GameManager& game = *GameManager::Current;
    StatsManager* stats = game.statsManager;
    if (!stats) return false;
    bool newRecord = stats->HighScore() < score;
    stats->ReportScore(score);
    if (newRecord && game.notificationManager) game.notificationManager->RefreshSchedule();
    bool offered = false;
    if (firstTour_) {
        stats->SetGamesPlayedCount(engine::SaturatingAdd(stats->GamesPlayedCount(), 1));
        offered = stats->GamesPlayedCount() >= 1 && score >= 1 && game.admobManager &&
                  game.admobManager->IsIncentivizedAdAvailable();
    }
    stats->RefreshLocalAchievements(score);
    return offered;
}

void RunStarter::EndRun() {
    GameManager& game = *GameManager::Current;
    inRun_ = false;
    RunResult r{static_cast<int>(game.Score()), game.gemManager->GemCount() - gemsAtStart_,
                GetEngine().GetTime().GameTime() - startTime_, revives_};
    results.push_back(r);
    if (onRunEnded) onRunEnded(static_cast<int>(results.size()), r);
    if (runsWanted == 0 || static_cast<int>(results.size()) < runsWanted)
        game.StartRoutine(game.StartGameWithDelay(0.5f));
}

}  // namespace flonkit
