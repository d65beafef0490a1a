/*
 * Describes the running game as JSON text and finds the point at which a named button can be
 * pressed. Both functions pass screen names through ScreenUp, so a screen counts for either one
 * only while it is open and receives input. They read the engine and the current GameManager
 * afresh on each call and keep nothing between calls, so a place found earlier may no longer hold.
 */
#include "app/PageState.h"

#include <nlohmann/json.hpp>

#include "app/Buttons.h"
#include "engine/scene/Scene.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/UI.h"
#include "game/core/GameManager.h"
#include "game/core/SettingsKeys.h"
#include "game/course/GemManager.h"
#include "game/screens/BaseCanvas.h"
#include "game/screens/CanvasManager.h"
#include "game/screens/GameOverCanvas.h"
#include "platform/core/Overlay.h"

namespace flonkit {
namespace {

constexpr std::string_view kScreens[] = {"HomeCanvas",    "InGameCanvas", "PauseCanvas", "GameOverCanvas",
                                         "OptionsCanvas", "ShopCanvas",   "GiftCanvas",  "MoreGamesCanvas"};

BaseCanvas* ScreenUp(std::string_view name) {
    GameManager* game = GameManager::Current;
    BaseCanvas* canvas = game && game->canvasManager ? game->canvasManager->CanvasNamed(name) : nullptr;
    // An open screen that receives no input gives null too, just like an unknown name or a missing
    // manager.
    return canvas && canvas->IsOpen() && canvas->ReceivesInput() ? canvas : nullptr;
}

// Something on the screen is still coming in (or going): a press now may land beside it.
bool Moving(engine::GameObject& object) {
    if (auto* animation = object.GetComponent<engine::UiAnimation>(); animation && animation->Playing()) return true;
    // Inactive children are skipped with everything below them, so an animation on a hidden part
    // does not count.
    for (auto& child : object.Children())
        if (child->ActiveSelf() && Moving(*child)) return true;
    return false;
}

}  // namespace

std::string PageState(engine::Engine& engine) {
    nlohmann::json state;
    state["frames"] = engine.GetTime().FrameCount();
    GameManager* game = GameManager::Current;
    // Until the managers exist the object holds "frames" alone, so a reader must allow for the
    // other keys being absent.
    if (!game || !game->canvasManager || !game->gemManager) return state.dump();
    nlohmann::json screens = nlohmann::json::array();
    for (std::string_view name : kScreens)
        if (ScreenUp(name)) screens.push_back(name);
    state["screens"] = std::move(screens);
    state["play"] = game->play;
    state["score"] = static_cast<int>(game->Score());
    state["gems"] = game->gemManager->GemCount();
    state["best"] = engine.Settings().GetInt(keys::kHighScore).value_or(0);
    // Only a scale of exactly 0 counts: slow motion at 0.5 reports false.
    state["paused"] = engine.GetTime().TimeScale() == 0;
    state["away"] = engine.ApplicationPaused();
    nlohmann::json window = nlohmann::json::array();
    if (auto* layer = engine.GetSystem<platform::OverlayLayer>(); layer && layer->ModalUp())
        for (const platform::Overlay::Button& b : layer->VisibleButtons())
            if (b.enabled) window.push_back(b.name);
    state["window"] = std::move(window);
    return state.dump();
}

std::optional<engine::Vector2> PagePlace(engine::Engine& engine, std::string_view screen, std::string_view name) {
    const float height = engine.GetInput().ScreenSize().y;
    if (screen == kServiceWindow) {
        auto* layer = engine.GetSystem<platform::OverlayLayer>();
        if (!layer || !layer->ModalUp()) return std::nullopt;
        // The y axis is flipped: with a height of 800, a centre at y 200 is returned as 600.
        for (const platform::Overlay::Button& b : layer->VisibleButtons())
            if (b.enabled && b.name == name) return engine::Vector2{b.Centre().x, height - b.Centre().y};
        return std::nullopt;
    }
    BaseCanvas* canvas = ScreenUp(screen);
    if (!canvas) return std::nullopt;
    // The game-over screen lets no press through for a moment after it comes.
    if (auto* over = dynamic_cast<GameOverCanvas*>(canvas); over && over->buttonLock > 0) return std::nullopt;
    std::optional<engine::Vector2> centre = ButtonCentre(canvas->Object(), name);
    // The whole screen is checked, so one moving element elsewhere withholds a button that is
    // itself still.
    if (!centre || Moving(canvas->Object())) return std::nullopt;
    return engine::Vector2{centre->x, height - centre->y};
}

}  // namespace flonkit
