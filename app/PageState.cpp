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
    return canvas && canvas->IsOpen() && canvas->ReceivesInput() ? canvas : nullptr;
}

}  // namespace

std::string PageState(engine::Engine& engine) {
    nlohmann::json state;
    state["frames"] = engine.GetTime().FrameCount();
    GameManager* game = GameManager::Current;
    if (!game || !game->canvasManager || !game->gemManager) return state.dump();
    nlohmann::json screens = nlohmann::json::array();
    for (std::string_view name : kScreens)
        if (ScreenUp(name)) screens.push_back(name);
    state["screens"] = std::move(screens);
    state["play"] = game->play;
    state["score"] = static_cast<int>(game->Score());
    state["gems"] = game->gemManager->GemCount();
    state["best"] = engine.Settings().GetInt(keys::kHighScore).value_or(0);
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
        for (const platform::Overlay::Button& b : layer->VisibleButtons())
            if (b.enabled && b.name == name) return engine::Vector2{b.Centre().x, height - b.Centre().y};
        return std::nullopt;
    }
    BaseCanvas* canvas = ScreenUp(screen);
    if (!canvas) return std::nullopt;
    // The game-over screen lets no press through for a moment after it comes.
    if (auto* over = dynamic_cast<GameOverCanvas*>(canvas); over && over->buttonLock > 0) return std::nullopt;
    std::optional<engine::Vector2> centre = ButtonCentre(canvas->Object(), name);
    if (!centre) return std::nullopt;
    // A button still playing its entrance is on its way to where it is pressed.
    engine::GameObject* object = &canvas->Object();
    for (std::size_t start = 0; object && start <= name.size();) {
        std::size_t slash = std::min(name.find('/', start), name.size());
        object = FindBelow(*object, name.substr(start, slash - start));
        start = slash + 1;
    }
    if (auto* animation = object ? object->GetComponent<engine::UiAnimation>() : nullptr; animation && animation->Playing())
        return std::nullopt;
    return engine::Vector2{centre->x, height - centre->y};
}

}  // namespace flonkit
