// Each screen's 2D layer draws in a few calls: its panels, texts and portraits share the overlay's
// atlas, the icons that keep their own textures are drawn together where nothing between them
// overlaps, and a scroll view's clip does not split them. Counted headless with a backend
// that paints each picture at its first draw, as the window's does to upload it, so that the
// pictures painted only when needed reach the atlas as they do in the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "engine/render/Renderer.h"
#include "game/screens/Screens.h"
#include "support/HeadlessGame.h"
#include "support/Screens.h"

namespace {

using testing_support::HeadlessGame;
using testing_support::Press;

class PaintingBackend final : public engine::RenderBackend {
public:
    // Shown to no one: pictures are then painted when first drawn rather than ahead on the
    // painter threads, which the test does not wait for.
    bool Presents() const override { return false; }
    void Draw(const engine::RenderFrame& frame) override {
        for (const engine::OverlayBatch& b : frame.overlayBatches)
            if (b.texture) b.texture->Pixels();
    }
};

struct DrawnGame : HeadlessGame {
    DrawnGame()
        : HeadlessGame({}, [](engine::Engine& e) {
              e.AddSystem<engine::Renderer>(e, std::make_unique<PaintingBackend>());
          }) {}
    flonkit::CanvasManager& Screens() { return *Game().canvasManager; }
    // The most overlay batches of any frame over the next `seconds`.
    int MostBatches(double seconds) {
        const engine::Renderer& renderer = Engine().SystemOf<engine::Renderer>();
        std::size_t most = 0;
        for (double t = 0; t < seconds; t += sim.Config().frameSeconds) {
            sim.Step(1);
            most = std::max(most, renderer.LastFrame().overlayBatches.size());
        }
        return static_cast<int>(most);
    }
    void RunAndFall() {
        Screens().HomeCanvas->HideNow();
        StartRun();
        Tap();
        for (int i = 0; i < 400 && Game().play; ++i) Seconds(0.05);
        ASSERT_FALSE(Game().play) << "the ball never fell";
    }
};

TEST(ScreenBatches, EachScreenDrawsItsLayerInAFewCalls) {
    struct Case {
        const char* screen;
        std::function<void(DrawnGame&)> open;
        int most;  // overlay batches in any frame once the screen is up (the shop drew 64 when each
                   // change of texture or clip began a new one)
    };
    const Case cases[] = {
        {"home", [](DrawnGame&) {}, 6},
        {"a run with its score and pause button",
         [](DrawnGame& g) {
             g.StartRun();
             g.Tap();
         },
         2},
        {"pause",
         [](DrawnGame& g) {
             g.StartRun();
             ASSERT_TRUE(Press(g.sim, "InGameCanvas", "PauseButton"));
         },
         4},
        {"options", [](DrawnGame& g) { ASSERT_TRUE(Press(g.sim, "HomeCanvas", "OptionsButton")); }, 12},
        {"game over", [](DrawnGame& g) { g.RunAndFall(); }, 5},
        {"shop, its 21 windows in a scroll view", [](DrawnGame& g) { ASSERT_TRUE(Press(g.sim, "HomeCanvas", "ShopButton")); },
         14},
        {"shop, scrolled to the end",
         [](DrawnGame& g) {
             ASSERT_TRUE(Press(g.sim, "HomeCanvas", "ShopButton"));
             g.Seconds(1.2);
             g.sim.MovePointer({270, 480});
             g.sim.Scroll(-30);
         },
         14},
        {"gift", [](DrawnGame& g) { g.Screens().GiftCanvas->Show(); }, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        DrawnGame g;
        g.Seconds(1.2);  // the home screen's entrance is over
        c.open(g);
        g.Seconds(1.5);  // and the opened screen's
        EXPECT_LE(g.MostBatches(1), c.most);
    }
}

}  // namespace
