// The holder of the eight screens, each under a field named after its class, which is also
// the name the by-name operations take ("HomeCanvas", "ShopCanvas", ...).
#pragma once

#include <string>
#include <string_view>

#include "engine/routine/Routine.h"
#include "engine/scene/Behaviour.h"

namespace flonkit {

class BaseCanvas;
class GameOverCanvas;
class GiftCanvas;
class HomeCanvas;
class InGameCanvas;
class MoreGamesCanvas;
class OptionsCanvas;
class PauseCanvas;
class ShopCanvas;

class CanvasManager final : public engine::Behaviour {
public:
    // Set by the scene assembly.
    class HomeCanvas* HomeCanvas = nullptr;
    class GameOverCanvas* GameOverCanvas = nullptr;
    class InGameCanvas* InGameCanvas = nullptr;
    class PauseCanvas* PauseCanvas = nullptr;
    class OptionsCanvas* OptionsCanvas = nullptr;
    class GiftCanvas* GiftCanvas = nullptr;
    class MoreGamesCanvas* MoreGamesCanvas = nullptr;
    class ShopCanvas* ShopCanvas = nullptr;

    // The screen of the field named `canvasName`; nullptr for any other name or an unset field.
    BaseCanvas* CanvasNamed(std::string_view canvasName) const;

    // Shows the named screen if its object is inactive; an open or closing one is left alone.
    void ShowCanvas(std::string_view canvasName);
    void ShowCanvas(std::string canvasName, float delay);
    // Hides the named screen if its object is active.
    void HideCanvas(std::string_view canvasName);
    // Waits, then hides it whatever its state.
    void HideCanvas(std::string canvasName, float delay);
    // Waits `delay`, then shows the screen as soon as it is closed.
    void ShowCanvasWhenReady(std::string_view canvasName, float delay);
    engine::Routine ShowWhenReadyLoop(BaseCanvas* canvas, float delay);

private:
    engine::Routine ShowCanvasLater(std::string canvasName, float delay);
    engine::Routine HideCanvasLater(std::string canvasName, float delay);
};

}  // namespace flonkit
