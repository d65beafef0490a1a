// The building kit of the screens: one look for every screen (roots, dark panels, cards,
// labels, buttons with an icon and a caption, pictures painted once and shared), so each
// screen's assembly reads as its layout and its wiring. All sizes are reference units of
// the 540 x 960 canvas the UI scales to the window.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/math/Color.h"
#include "engine/render/Texture.h"
#include "engine/ui/UI.h"
#include "game/art/UiArt.h"

namespace flonkit {

class FadeControl;
class GameManager;

namespace palette {
inline const engine::Color kPanelDim{0.02f, 0.03f, 0.08f, 0.62f};   // the dark panel behind pop-ups
inline const engine::Color kCard{0.10f, 0.12f, 0.22f, 0.94f};       // a window's card
inline const engine::Color kText = engine::Color::White();
inline const engine::Color kTextDim{0.80f, 0.84f, 0.95f, 1};
inline const engine::Color kGreen{0.42f, 0.80f, 0.20f, 1};          // play, confirm, chosen
inline const engine::Color kBlue{0.10f, 0.62f, 0.98f, 1};           // secondary
inline const engine::Color kOrange{1.00f, 0.58f, 0.16f, 1};         // shop, gems, rewards
inline const engine::Color kPink{0.95f, 0.30f, 0.52f, 1};           // extra life, record
inline const engine::Color kPurple{0.55f, 0.36f, 0.92f, 1};         // games service
inline const engine::Color kGrey{0.45f, 0.50f, 0.62f, 1};           // back, close
inline const engine::Color kRed{0.90f, 0.22f, 0.20f, 1};            // not yet usable
inline const engine::Color kGold{1.00f, 0.80f, 0.18f, 1};
}  // namespace palette

// How a button looks: a rounded face in a colour, an icon and/or a caption on it.
struct ButtonLook {
    engine::Color face = palette::kGreen;
    std::optional<art::Icon> icon;
    std::string caption;
    float captionSize = 34;
    float cornerRadius = -1;  // -1: fully rounded (a pill or a circle)
    float iconScale = 0.58f;  // of the button's shorter side
};

struct ScreenKit {
    ScreenKit(engine::Engine& e, GameManager& g);

    engine::Engine& engine;
    engine::Scene& scene;
    GameManager& gm;

    // A screen root over the whole window, drawn and hit in `sortOrder`, with its input
    // receiver and an element group; `T` is the screen's class, added to the root.
    template <class T>
    T& Screen(std::string name, int sortOrder) {
        return MakeRoot(std::move(name), sortOrder).template AddComponent<T>();
    }
    engine::GameObject& MakeRoot(std::string name, int sortOrder);

    // The dimming panel "DarkPanel" over the whole window, transparent until faded in. Make it
    // the root's first child: it is drawn under the rest of the screen and takes the taps that
    // miss its buttons, so they never reach the screens below.
    FadeControl& DarkPanel(engine::GameObject& root, engine::Color colour = palette::kPanelDim);
    engine::GameObject& Element(engine::GameObject& parent, std::string name, const engine::UiRectDef& def);
    // A rounded card with a soft shadow; pops in and out.
    engine::GameObject& Card(engine::GameObject& parent, std::string name, const engine::UiRectDef& def,
                             engine::Color colour = palette::kCard, float cornerRadius = 36);
    engine::UiText& Label(engine::GameObject& parent, std::string name, const engine::UiRectDef& def,
                          std::string text, float size = 34, engine::Color colour = palette::kText);
    engine::UiImage& Picture(engine::GameObject& parent, std::string name, const engine::UiRectDef& def,
                             engine::TextureRef texture, engine::Color tint = engine::Color::White());
    // A button with its face, icon ("Icon") and caption ("Text"); it pops in and out.
    engine::UiButton& Button(engine::GameObject& parent, std::string name, const engine::UiRectDef& def,
                             const ButtonLook& look);

    // A confetti burst from the element `name`: the shared pieces in party colours, falling
    // under the kit's gravity; the caller sets how many fly, how fast and how far apart.
    engine::UiParticles& Confetti(engine::GameObject& parent, std::string name, const engine::UiRectDef& def);

    // Pictures painted once and shared by name (painted off the first frame's way in a window).
    engine::TextureRef Texture(const std::string& name, std::function<engine::Image()> paint);
    engine::TextureRef IconTexture(art::Icon icon);

private:
    std::map<std::string, engine::TextureRef> textures_;
};

// Layout shorthands: an element of `size` at `position` from an anchor point of its parent.
engine::UiRectDef At(engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size);
inline engine::UiRectDef Centered(engine::Vector2 position, engine::Vector2 size) { return At({0.5f, 0.5f}, position, size); }
engine::UiRectDef Fill();

}  // namespace flonkit
