// Starts runs from the command line while there is no home screen to press play on: the first
// run at launch, the next one after each game over. Counts the runs and what each scored.
#pragma once

#include <functional>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Behaviour.h"

namespace flonkit {

struct RunResult {
    int score = 0;
    int gems = 0;  // collected in the run
    double seconds = 0;  // game time from the ball's appearance to the game over
};

class RunStarter final : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;

    // How many runs to start in all (0: no limit).
    int runsWanted = 0;
    std::vector<RunResult> results;
    std::function<void(int index, const RunResult&)> onRunEnded;
    // Where the last live ball was, to the bit.
    engine::Vector3 lastBallPosition{};

private:
    bool inRun_ = false;
    int gemsAtStart_ = 0;
    double startTime_ = 0;
};

}  // namespace flonkit
