// Starts runs from the command line while there is no home screen to press play on: the first
// run at launch, the next one after each game over. Counts the runs and what each scored.
// Until the game-over screen exists it also does that screen's part with the services when a
// run ends: the run is counted, reported to the games service with its achievements, a new
// best refreshes the reminders, and an extra life for a rewarded video is offered to whoever
// `wantsExtraLife` asks (the bot), as the screen's button will offer it to a player.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Behaviour.h"



namespace flonkit {

struct RunResult {
    int score = 0;
    int gems = 0;  // collected in the run
    double seconds = 0;  // game time from the ball's appearance to the game over
    int revives = 0;  // extra lives taken
};

class RunStarter final : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;

    // How many runs to start in all (0: no limit).
    int runsWanted = 0;
    std::vector<RunResult> results;
    std::function<void(int index, const RunResult&)> onRunEnded;
    // Asked at a game over where an extra life is on offer, with the run's score.
    std::function<bool(int score)> wantsExtraLife;
    // Where the last live ball was, to the bit.
    engine::Vector3 lastBallPosition{};

private:
    // What the game-over screen does with the services; true when it offers an extra life.
    bool ReportGameOver(int score);
    void EndRun();
    void WatchAdverts();

    bool inRun_ = false;
    bool firstTour_ = true;  // the life that just ended is the run's first
    int gemsAtStart_ = 0;
    double startTime_ = 0;
    int revives_ = 0;
    // An extra life on offer since (unscaled seconds); its video asked for since, and closed
    // at (the ball comes back within a second of a payout).
    std::optional<double> offerSince_, videoSince_, videoClosedAt_;
    bool videoOpened_ = false;
    bool advertUp_ = false;  // an interstitial is showing
    std::int64_t watchedInterstitial_ = 0;  // the handle of the interstitial watched
    bool watchingVideo_ = false;
};

}  // namespace flonkit
