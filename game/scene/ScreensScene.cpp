#include "game/scene/ScreensScene.h"

#include "engine/render/Render.h"
#include "game/core/GameManager.h"
#include "game/screens/Screens.h"
#include "game/services/AdmobManager.h"

namespace flonkit {

CanvasManager& BuildScreens(ScreenKit& kit) {
    engine::Engine& engine = kit.engine;
    // Headless sessions lay the screens out too (taps find their buttons), though nobody
    // sees them; adding the overlay twice is harmless.
    engine.SystemOf<engine::Renderer>().AddOverlayProvider(&engine.SystemOf<engine::UiSystem>());
    auto& cm = kit.scene.CreateObject("CanvasManager").AddComponent<CanvasManager>();
    kit.gm.canvasManager = &cm;
    cm.InGameCanvas = &BuildInGameCanvas(kit);
    cm.HomeCanvas = &BuildHomeCanvas(kit);
    cm.GameOverCanvas = &BuildGameOverCanvas(kit);
    cm.PauseCanvas = &BuildPauseCanvas(kit);
    cm.OptionsCanvas = &BuildOptionsCanvas(kit);
    cm.ShopCanvas = &BuildShopCanvas(kit);
    cm.GiftCanvas = &BuildGiftCanvas(kit);
    cm.MoreGamesCanvas = &BuildMoreGamesCanvas(kit);

    // Which screens each one switches off while it is up: the pause screen the run's, every
    // pop-up the home screen's.
    cm.PauseCanvas->m_CanvasesToDeactivated = {cm.InGameCanvas};
    for (BaseCanvas* popup : std::initializer_list<BaseCanvas*>{cm.OptionsCanvas, cm.ShopCanvas, cm.GiftCanvas,
                                                                cm.MoreGamesCanvas})
        popup->m_CanvasesToDeactivated = {cm.HomeCanvas};

    // An interstitial after a game over holds the game-over buttons for 2 s.
    if (kit.gm.admobManager) kit.gm.admobManager->gameOverButtonLock = &cm.GameOverCanvas->buttonLock;
    return cm;
}

}  // namespace flonkit
