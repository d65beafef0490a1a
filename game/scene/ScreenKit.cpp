/*
 * Builds the screens' common parts by creating an element and adding engine components to it, then
 * returns a reference so the caller can adjust the result. Apart from the screen root, the parts
 * all start in Element(), and Button() is itself put together from Picture() and Label(). Pictures
 * come from a cache keyed by name that lasts as long as the kit, so screens built with one kit
 * share them.
 */
#include "game/scene/ScreenKit.h"

#include <algorithm>
#include <vector>

#include "engine/render/Render.h"
#include "game/core/GameManager.h"
#include "game/screens/FadeControl.h"

namespace flonkit {

using engine::Color;
using engine::GameObject;
using engine::UiAnimation;
using engine::UiMotion;
using engine::UiMotionStep;

// Both anchors are the same point, so `sizeDelta` is the element's real size, and the central
// pivot makes `position` its middle. For example, At({1, 1}, {-50, -58}, {76, 76}) leaves 50 - 38
// = 12 units to the parent's right edge and 20 to its top.
engine::UiRectDef At(engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size) {
    return {.anchorMin = anchor, .anchorMax = anchor, .pivot = {0.5f, 0.5f}, .anchoredPosition = position,
            .sizeDelta = size};
}

// With anchors in opposite corners the size is relative to the parent, so zero means exactly as
// large as the parent.
engine::UiRectDef Fill() { return {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {0, 0}}; }

// Keeps references only: the engine, its scene and the game manager must outlive the kit.
ScreenKit::ScreenKit(engine::Engine& e, GameManager& g) : engine(e), scene(e.GetScene()), gm(g) {}

GameObject& ScreenKit::MakeRoot(std::string name, int sortOrder) {
    engine::UiScreen& screen = engine::MakeScreen(scene, std::move(name), sortOrder);
    // Screen() adds the screen's own class after this returns, so the group is already on the
    // object by then.
    screen.Object().AddComponent<engine::UiGroup>();
    return screen.Object();
}

FadeControl& ScreenKit::DarkPanel(GameObject& root, Color colour) {
    GameObject& panel = Element(root, "DarkPanel", Fill());
    auto& image = panel.AddComponent<engine::UiImage>(colour);
    image.raycastTarget = true;  // the pop-up's panel stops taps reaching the screens below
    auto& group = panel.AddComponent<engine::UiGroup>();
    // Hidden through the group, not the colour, which keeps its own alpha (0.62 by default) as the
    // panel's full strength.
    group.alpha = 0;
    return panel.AddComponent<FadeControl>();
}

GameObject& ScreenKit::Element(GameObject& parent, std::string name, const engine::UiRectDef& def) {
    return engine::MakeElement(scene, parent, std::move(name), def);
}

GameObject& ScreenKit::Card(GameObject& parent, std::string name, const engine::UiRectDef& def, Color colour,
                            float cornerRadius) {
    GameObject& card = Element(parent, std::move(name), def);
    auto& faceImage = card.AddComponent<engine::UiImage>(colour);
    faceImage.cornerRadius = cornerRadius;
    faceImage.dropOffset = {0, 10};
    faceImage.dropColor = {0, 0, 0, 0.28f};
    card.AddComponent<UiAnimation>(UiMotionStep{UiMotion::Pop, 0.5f, 0}, UiMotionStep{UiMotion::Pop, 0.35f, 0});
    return card;
}

engine::UiText& ScreenKit::Label(GameObject& parent, std::string name, const engine::UiRectDef& def, std::string text,
                                 float size, Color colour) {
    GameObject& o = Element(parent, std::move(name), def);
    auto& label = o.AddComponent<engine::UiText>(std::move(text), size);
    label.color = colour;
    label.bold = true;
    label.shadowOffset = {0, 3};
    label.shadowColor = {0, 0, 0, 0.35f};
    return label;
}

engine::UiImage& ScreenKit::Picture(GameObject& parent, std::string name, const engine::UiRectDef& def,
                                    engine::TextureRef texture, Color tint) {
    GameObject& o = Element(parent, std::move(name), def);
    auto& image = o.AddComponent<engine::UiImage>(tint, std::move(texture));
    // Icons lie on top of buttons; if they were hit themselves, they would come between the tap
    // and the button's face.
    image.raycastTarget = false;
    return image;
}

engine::UiButton& ScreenKit::Button(GameObject& parent, std::string name, const engine::UiRectDef& def,
                                    const ButtonLook& look) {
    GameObject& o = Element(parent, std::move(name), def);
    // Reads `sizeDelta` as the real size, so `def` must have a single anchor point, as from At()
    // or Centered(). A stretched one would give a zero or negative side, and with it a wrong
    // radius and icon size.
    float shorter = std::min(def.sizeDelta.x, def.sizeDelta.y);
    float radius = look.cornerRadius < 0 ? shorter / 2 : look.cornerRadius;
    auto& face = o.AddComponent<engine::UiImage>(look.face);
    face.cornerRadius = radius;
    // The face's darker edge under it gives the button its depth.
    face.dropOffset = {0, 6};
    face.dropColor = {look.face.r * 0.62f, look.face.g * 0.62f, look.face.b * 0.62f, look.face.a};
    auto& button = o.AddComponent<engine::UiButton>();
    o.AddComponent<UiAnimation>(UiMotionStep{UiMotion::Pop, 0.45f, 0.1f}, UiMotionStep{UiMotion::Pop, 0.3f, 0});
    bool captioned = !look.caption.empty();
    if (look.icon) {
        float side = shorter * look.iconScale;
        // Beside a caption the icon moves to the left end. On a 176 x 100 button its centre is at
        // -88 + 55 = -33, and at the default scale it is 58 wide, reaching from -62 to -4.
        engine::Vector2 where = captioned ? engine::Vector2{-def.sizeDelta.x / 2 + shorter * 0.55f, 0}
                                          : engine::Vector2{0, 0};
        Picture(o, "Icon", Centered(where, {side, side}), IconTexture(*look.icon));
    }
    if (captioned) {
        // The caption gets what the icon leaves: from `inset` + 8 after the left edge to 8 before
        // the right one. On a 176 x 100 button that is 98 to 168. Without an icon it is centred
        // with 16 free on each side.
        float inset = look.icon ? shorter * 0.9f : 16;
        Label(o, "Text",
              {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .anchoredPosition = {look.icon ? inset / 2 : 0, 0},
               .sizeDelta = {-inset - 16, 0}},
              look.caption, look.captionSize);
    }
    return button;
}

engine::UiParticles& ScreenKit::Confetti(GameObject& parent, std::string name, const engine::UiRectDef& def) {
    // Bright party colours for the confetti pieces.
    static const std::vector<Color> kColours = {
        {1.00f, 0.30f, 0.35f, 1}, {1.00f, 0.80f, 0.18f, 1}, {0.30f, 0.85f, 0.35f, 1},
        {0.20f, 0.65f, 1.00f, 1}, {0.75f, 0.40f, 1.00f, 1}, {1.00f, 0.55f, 0.15f, 1},
    };
    auto& p = Element(parent, std::move(name), def).AddComponent<engine::UiParticles>();
    p.texture = Texture("art.confetti", [] { return art::ConfettiImage(32); });
    p.colors = kColours;
    p.drag = 0.9f;
    p.size = 20;
    return p;
}

// Only the name is compared: when it is already known, `paint` is dropped unused, so different
// pictures need different names.
engine::TextureRef ScreenKit::Texture(const std::string& name, std::function<engine::Image()> paint) {
    auto found = textures_.find(name);
    if (found != textures_.end()) return found->second;
    auto texture = std::make_shared<engine::Texture>(std::move(paint), name);
    // With a window, `paint` may run on another thread after the caller has returned. It should
    // capture by value and touch nothing that belongs to the frame's thread.
    if (engine.SystemOf<engine::Renderer>().Presents()) texture->PaintInBackground();
    textures_.emplace(name, texture);
    return texture;
}

// One 128 pixel picture per icon serves every size it is shown at; the prefix keeps icon names
// apart from the other textures' names.
engine::TextureRef ScreenKit::IconTexture(art::Icon icon) {
    return Texture(std::string("icon.") + art::IconName(icon), [icon] { return art::IconImage(icon, 128); });
}

}  // namespace flonkit
