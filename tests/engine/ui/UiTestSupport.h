// A headless engine with a UI system, a recording overlay and a fake text rasteriser whose
// pictures are sized from the text and the pixel size alone (no fonts needed).
#pragma once

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Simulation.h"
#include "engine/ui/UI.h"

namespace ui_test {

struct RecordingOverlay final : engine::Overlay2D {
    std::vector<engine::Quad2D> quads;
    void DrawQuad(const engine::Quad2D& quad) override { quads.push_back(quad); }
};

// Half the pixel size wide per character, the pixel size high.
inline engine::Image FakeRaster(std::string_view text, const engine::TextStyle& style) {
    int w = static_cast<int>(std::lround(text.size() * style.sizePixels * 0.5f));
    int h = static_cast<int>(std::lround(style.sizePixels));
    return engine::Image(w, h, engine::Color::White());
}

struct UiWorld {
    explicit UiWorld(engine::Vector2 screen = {540, 960}) : sim(Config(screen)), ui(sim.GetEngine().SystemOf<engine::UiSystem>()) {
        ui.SetTextRasterizer(FakeRaster);
    }
    static engine::SimulationConfig Config(engine::Vector2 screen) {
        engine::SimulationConfig c;
        c.screenSize = screen;
        c.frameSeconds = 0.01f;
        return c;
    }

    engine::Scene& GetScene() { return sim.GetScene(); }
    engine::GameObject& Screen(const std::string& name, int sortOrder = 0) {
        return engine::MakeScreen(GetScene(), name, sortOrder).Object();
    }
    engine::GameObject& Element(engine::GameObject& parent, const std::string& name, const engine::UiRectDef& def = {}) {
        return engine::MakeElement(GetScene(), parent, name, def);
    }
    // An element with an image of this colour.
    engine::GameObject& Panel(engine::GameObject& parent, const std::string& name, const engine::UiRectDef& def,
                              engine::Color color = engine::Color::White()) {
        engine::GameObject& o = Element(parent, name, def);
        o.AddComponent<engine::UiImage>(color);
        return o;
    }
    // A button with an image, counting its clicks into `clicks`.
    engine::UiButton& Button(engine::GameObject& parent, const std::string& name, const engine::UiRectDef& def, int* clicks) {
        engine::GameObject& o = Panel(parent, name, def);
        auto& b = o.AddComponent<engine::UiButton>();
        b.AddListener([clicks] { ++*clicks; });
        return b;
    }
    std::vector<engine::Quad2D> Draw() {
        RecordingOverlay overlay;
        ui.DrawOverlay(overlay);
        return overlay.quads;
    }
    engine::Vector2 CenterOf(const engine::GameObject& o) {
        ui.Layout();
        return o.RequireComponent<engine::UiRect>().PixelRect().Center();
    }
    void Tap(engine::Vector2 at) {
        sim.Tap(at);
        sim.Step(2);
    }
    // A key pressed in one frame.
    void Press(engine::Key key) {
        sim.PressKey(key);
        sim.Step();
    }
    // The name of the button the keys' focus is on, or "" while none is shown.
    std::string Focused() const {
        engine::UiButton* b = ui.FocusedButton();
        return b ? b->Object().Name() : "";
    }
    // Press at `from`, move there in `steps` frames, release at `to`.
    void Drag(engine::Vector2 from, engine::Vector2 to, int steps = 10) {
        sim.PressPointer(from);
        sim.Step();
        for (int i = 1; i <= steps; ++i) {
            float t = static_cast<float>(i) / steps;
            sim.GetEngine().GetInput().MovePointer(from + (to - from) * t);
            sim.Step();
        }
        sim.ReleasePointer(to);
        sim.Step();
    }

    engine::Simulation sim;
    engine::UiSystem& ui;
};

// Rect definitions used across the tests.
inline engine::UiRectDef Centered(engine::Vector2 size, engine::Vector2 position = {0, 0}) {
    return {.anchoredPosition = position, .sizeDelta = size};
}
inline engine::UiRectDef FullScreen() { return {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {0, 0}}; }

// A 300 x 300 list at the centre with content 900 high anchored at its top, holding a column
// of buttons 100 apart.
struct ListScene {
    explicit ListScene(UiWorld& w, float contentHeight = 900) {
        auto& screen = w.Screen("Shop");
        viewport = &w.Panel(screen, "CharsPanel", Centered({300, 300}), {0.2f, 0.2f, 0.2f, 1});
        content = &w.Element(*viewport, "Panel",
                             {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .sizeDelta = {0, contentHeight}});
        view = &viewport->AddComponent<engine::UiScrollView>(content);
        for (int i = 0; i < 9; ++i)
            buttons.push_back(&w.Button(*content, "Item" + std::to_string(i),
                                        {.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}, .pivot = {0.5f, 1},
                                         .anchoredPosition = {0, -100.0f * i}, .sizeDelta = {280, 90}},
                                        &clicks));
    }
    float ContentY() const { return content->RequireComponent<engine::UiRect>().AnchoredPosition().y; }

    engine::GameObject* viewport;
    engine::GameObject* content;
    engine::UiScrollView* view;
    std::vector<engine::UiButton*> buttons;
    int clicks = 0;
};

}  // namespace ui_test
