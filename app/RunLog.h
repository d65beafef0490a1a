// Counts the runs a session plays and what each scored, by watching the game as a spectator:
// a run begins when a new ball appears for a first life and ends when its game-over screen
// closes without an extra life (a revived ball comes back within a second and the run goes
// on). It starts nothing and tells the services nothing: the screens do that.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Behaviour.h"

namespace flonkit {

struct RunResult {
    int score = 0;
    int gems = 0;        // collected in the run
    double seconds = 0;  // game time from the ball's first appearance to the last game over
    int revives = 0;     // extra lives taken
};

class RunLog final : public engine::Behaviour {
public:
    void Update() override;

    std::vector<RunResult> results;
    std::function<void(int index, const RunResult&)> onRunEnded;
    // Where the last live ball was, to the bit.
    engine::Vector3 lastBallPosition{};
    // The run in progress has had its game over and awaits the player's choice.
    bool AtGameOver() const { return inRun_ && !ball_; }
    // A run has begun and not yet ended.
    bool InRun() const { return inRun_; }

private:
    void EndRun();

    bool inRun_ = false;
    bool ball_ = false;  // the last frame had a ball
    int gemsAtStart_ = 0;
    double startTime_ = 0;
    double endTime_ = 0;  // game time of the last game over
    int score_ = 0;
    int revives_ = 0;
    // When the game-over screen began to close (unscaled seconds): a revived ball comes back
    // within a second of it, otherwise the run is over.
    std::optional<double> closingSince_;
};

}  // namespace flonkit
