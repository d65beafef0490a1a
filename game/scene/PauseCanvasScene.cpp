// The pause screen's layout: "Paused" over a card holding a big resume button, with home and
// replay under it, on a dark panel that covers the stopped run.
#include "engine/scene/GameObject.h"
#include "game/scene/ScreensScene.h"
#include "game/screens/PauseCanvas.h"

namespace flonkit {

PauseCanvas& BuildPauseCanvas(ScreenKit& kit) {
    PauseCanvas& pause = kit.Screen<PauseCanvas>("PauseCanvas", screen_order::kPause);
    engine::GameObject& root = pause.Object();
    pause.darkPanelFade = &kit.DarkPanel(root);
    engine::GameObject& card = kit.Card(root, "Window", Centered({0, 10}, {440, 560}));
    engine::UiText& title = kit.Label(card, "Paused", Centered({0, 200}, {400, 90}), "Paused", 72);
    title.outline = 3;
    title.outlineColor = {0.05f, 0.08f, 0.20f, 1};
    auto& resume = kit.Button(card, "ResumeButton", Centered({0, 20}, {210, 210}),
                              {.face = palette::kGreen, .icon = art::Icon::Resume});
    auto& home = kit.Button(card, "HomeButton", Centered({-100, -180}, {136, 136}),
                            {.face = palette::kBlue, .icon = art::Icon::Home});
    auto& replay = kit.Button(card, "RePlayButton", Centered({100, -180}, {136, 136}),
                              {.face = palette::kOrange, .icon = art::Icon::Replay});
    pause.OnClick(resume, [&pause] { pause.Resume_Click(); });
    pause.OnClick(home, [&pause] { pause.Home_Click(); });
    pause.OnClick(replay, [&pause] { pause.RePlay_Click(); });
    return pause;
}

}  // namespace flonkit
