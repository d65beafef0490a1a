// The desktop stand-ins' own windows, drawn in the game's window over everything else (an
// advert, a dialog, a leaderboard). Each is a plain object, not a scene object: what a service
// shows is outside the game and leaves its state alone. The layer ticks them in unscaled time
// (a paused game does not stop an advert's countdown), draws them above the game's screens,
// and gives the topmost one that wants it every press, release, wheel turn and back key first.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/System.h"
#include "engine/input/Input.h"
#include "engine/render/Overlay2D.h"

namespace platform {

class Overlay {
public:
    // A button of the overlay where a press would land, for the bot and for tests that press
    // it as a player would.
    struct Button {
        std::string name;  // its label: "Close", "Later", ...
        engine::Vector2 min, max;  // pixels from the bottom-left
        bool enabled = true;
        engine::Vector2 Centre() const { return (min + max) * 0.5f; }
        // Whether a press at `p` lands on it (its edges included).
        bool Contains(engine::Vector2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    };

    virtual ~Overlay() = default;
    // The buttons now on screen, for a window of `screen` pixels.
    virtual std::vector<Button> Buttons(engine::Vector2 /*screen*/) const { return {}; }
    virtual bool Visible() const = 0;
    // While visible, takes every input event; otherwise only those TakeInput accepts.
    virtual bool Modal() const { return true; }
    // A press or release at `position` (pixels from the bottom-left of a `screen`-sized window).
    virtual bool TakeInput(engine::InputInterceptor::Kind kind, engine::Vector2 position, engine::Vector2 screen) = 0;
    // Once a frame, with the frame's unscaled length.
    virtual void Tick(float /*seconds*/) {}
    virtual void Draw(engine::Overlay2D& overlay, engine::Vector2 screen) = 0;
};

class OverlayLayer final : public engine::System, public engine::OverlayProvider, public engine::InputInterceptor {
public:
    explicit OverlayLayer(engine::Engine& engine);
    ~OverlayLayer() override;
    static OverlayLayer& Of(engine::Engine& engine) { return engine.SystemOf<OverlayLayer>(); }

    // Not owned; later ones are drawn over earlier ones. Remove before the overlay goes.
    void Add(Overlay* overlay);
    void Remove(Overlay* overlay);
    // Any overlay up that takes all input.
    bool ModalUp() const;
    // The topmost visible overlay, or null.
    const Overlay* Top() const;
    // The buttons of every visible overlay, topmost first, for the window's size now.
    std::vector<Overlay::Button> VisibleButtons() const;

    void AfterUpdate() override;
    int OverlayOrder() const override { return 1000; }  // over the game's screens
    void DrawOverlay(engine::Overlay2D& overlay) override;
    bool TakeInput(Kind kind, engine::Vector2 position) override;

private:
    engine::Engine& engine_;
    std::vector<Overlay*> overlays_;
    std::vector<Overlay*> ticking_;  // AfterUpdate's copy of overlays_
    bool registered_ = false;
};

}  // namespace platform
