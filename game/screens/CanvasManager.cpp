/*
 * Finds a screen by name and shows or hides it, at once or after a delay. The delayed forms run as
 * routines on the manager's own object, not on the screen's, so they keep waiting while the screen
 * itself is switched off.
 */
#include "game/screens/CanvasManager.h"

#include "engine/scene/GameObject.h"
#include "game/screens/Screens.h"

namespace flonkit {

BaseCanvas* CanvasManager::CanvasNamed(std::string_view canvasName) const {
    if (canvasName == "HomeCanvas") return HomeCanvas;
    if (canvasName == "GameOverCanvas") return GameOverCanvas;
    if (canvasName == "InGameCanvas") return InGameCanvas;
    if (canvasName == "PauseCanvas") return PauseCanvas;
    if (canvasName == "OptionsCanvas") return OptionsCanvas;
    if (canvasName == "GiftCanvas") return GiftCanvas;
    if (canvasName == "MoreGamesCanvas") return MoreGamesCanvas;
    if (canvasName == "ShopCanvas") return ShopCanvas;
    return nullptr;
}

void CanvasManager::ShowCanvas(std::string_view canvasName) {
    BaseCanvas* canvas = CanvasNamed(canvasName);
    if (canvas && !canvas->Object().ActiveSelf()) canvas->Show();
}

void CanvasManager::ShowCanvas(std::string canvasName, float delay) {
    // The name is moved into the routine, which reads it only after the wait, when the caller's
    // string may be gone.
    StartRoutine(ShowCanvasLater(std::move(canvasName), delay));
}

engine::Routine CanvasManager::ShowCanvasLater(std::string canvasName, float delay) {
    co_await engine::WaitForSeconds(delay);
    ShowCanvas(canvasName);
}

void CanvasManager::HideCanvas(std::string_view canvasName) {
    BaseCanvas* canvas = CanvasNamed(canvasName);
    if (canvas && canvas->Object().ActiveSelf()) canvas->Hide();
}

void CanvasManager::HideCanvas(std::string canvasName, float delay) {
    StartRoutine(HideCanvasLater(std::move(canvasName), delay));
}

engine::Routine CanvasManager::HideCanvasLater(std::string canvasName, float delay) {
    co_await engine::WaitForSeconds(delay);
    if (BaseCanvas* canvas = CanvasNamed(canvasName)) canvas->Hide();
}

void CanvasManager::ShowCanvasWhenReady(std::string_view canvasName, float delay) {
    // Here the name is looked up before the wait, so the view need not outlive the call.
    StartRoutine(ShowWhenReadyLoop(CanvasNamed(canvasName), delay));
}

engine::Routine CanvasManager::ShowWhenReadyLoop(BaseCanvas* canvas, float delay) {
    co_await engine::WaitForSeconds(delay);
    if (!canvas) co_return;
    while (canvas->Object().ActiveSelf()) co_await engine::NextFrame{};
    // A screen hidden just before a call with delay 0.5 stays active for 1 s, so the loop polls
    // for about another 0.5 s before this.
    canvas->Show();
}

}  // namespace flonkit
