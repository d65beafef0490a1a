// What a run costs in draw calls: its world (water, tiles, lasers, leaves, bubbles and the ball)
// in a handful, however many tiles are in view, because what looks the same is drawn together.
// Headless, every frame is still put together and its draws are counted exactly.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/Renderer.h"
#include "support/HeadlessGame.h"

namespace {

using testing_support::HeadlessGame;

TEST(RunDrawCalls, ARunDrawsItsWorldInAHandfulOfCalls) {
    engine::SimulationConfig config;
    config.screenSize = {540, 960};
    HeadlessGame g(config);
    const engine::Renderer& renderer = g.Engine().SystemOf<engine::Renderer>();
    g.StartRun();
    std::size_t mostWorld = 0;
    int mostInAll = 0;
    std::string worst;
    // Jumps from hoop to hoop until the ball falls: tiles come and go, bubbles rise, gems show.
    for (int jump = 0; jump < 12 && g.Game().play; ++jump) {
        g.Tap();
        for (int frame = 0; frame < 40 && g.Game().play; ++frame) {
            g.sim.Step(1);
            if (renderer.LastFrame().items.size() > mostWorld) {
                mostWorld = renderer.LastFrame().items.size();
                worst = renderer.DescribeWorldDraws();
            }
            mostInAll = std::max(mostInAll, renderer.DrawCallCount());
        }
    }
    // The ball's skin and eyes, the leaves, everything else plain and opaque, one more when
    // something plain is cut at the picture's edge; the nets, the lasers, the bubbles and the
    // question marks.
    EXPECT_LE(mostWorld, 9u) << "the frame with the most:\n" << worst;
    EXPECT_LE(mostInAll, 12) << "with the score and the pause button over it";
}

}  // namespace
