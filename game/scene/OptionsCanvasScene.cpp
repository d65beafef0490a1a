// The options screen's layout: a card with the sound pair and the tutorial pair, each pair's
// choice in force painted green and the other blue, and OK at the bottom.
#include "engine/scene/GameObject.h"
#include "game/scene/ScreensScene.h"
#include "game/screens/OptionsCanvas.h"

namespace flonkit {
namespace {

// A flat picture of one colour. The kit shares textures by name, so each colour needs a name of
// its own: a second colour under a used name would get the first one's picture. The colour is
// captured by value because painting may happen after this returns.
engine::TextureRef Plain(ScreenKit& kit, const char* name, engine::Color colour) {
    return kit.Texture(name, [colour] { return engine::Image(8, 8, colour); });
}

// One of a pair: a white face the screen paints green or blue, with a dark rim of its own.
engine::UiButton& Choice(ScreenKit& kit, engine::GameObject& card, const char* name, engine::Vector2 at,
                         const char* caption, std::optional<art::Icon> icon) {
    auto& button = kit.Button(card, name, Centered(at, {176, 96}),
                              {.face = engine::Color::White(), .icon = icon, .caption = caption, .captionSize = 36,
                               .cornerRadius = 30, .iconScale = 0.62f});
    // The kit derives the rim from the face, which for white gives a light grey. This replaces it
    // with a navy that stays the same whichever colour the face is painted.
    button.Object().RequireComponent<engine::UiImage>().dropColor = {0.03f, 0.06f, 0.16f, 0.55f};
    return button;
}

}  // namespace

// The four choice buttons leave here white, with neither side of a pair marked; the canvas
// receives the buttons and both pictures to do that. The click handlers hold a reference to the
// canvas, so it must live as long as its buttons.
OptionsCanvas& BuildOptionsCanvas(ScreenKit& kit) {
    OptionsCanvas& options = kit.Screen<OptionsCanvas>("OptionsCanvas", screen_order::kPopup);
    engine::GameObject& root = options.Object();
    options.darkPanelFade = &kit.DarkPanel(root);
    options.greenButtonSprite = Plain(kit, "options.green", palette::kGreen);
    options.blueButtonSprite = Plain(kit, "options.blue", palette::kBlue);

    engine::GameObject& card = kit.Card(root, "Window", Centered({0, 0}, {460, 680}));
    kit.Label(card, "Title", Centered({0, 270}, {420, 80}), "Options", 60);
    kit.Label(card, "Sound", Centered({0, 175}, {420, 56}), "Sound", 42, palette::kTextDim);
    // Each pair sits 100 either side of the middle: buttons 176 wide leave 24 between them and 42
    // to the card's edges.
    options.soundsOnButton = &Choice(kit, card, "SoundsOnButton", {-100, 95}, "On", art::Icon::SoundOn);
    options.soundsOffButton = &Choice(kit, card, "SoundsOffButton", {100, 95}, "Off", art::Icon::SoundOff);
    // The tutorial block repeats the sound block 200 lower: heading from 175 to -25, buttons from
    // 95 to -105.
    kit.Label(card, "Tutorial", Centered({0, -25}, {420, 56}), "Tutorial", 42, palette::kTextDim);
    options.tutorialOnButton = &Choice(kit, card, "TutorialOnButton", {-100, -105}, "On", art::Icon::Tutorial);
    options.tutorialOffButton = &Choice(kit, card, "TutorialOffButton", {100, -105}, "Off", art::Icon::Close);
    options.okButton = &kit.Button(card, "OKButton", Centered({0, -250}, {170, 110}),
                                   {.face = palette::kGreen, .icon = art::Icon::Ok, .cornerRadius = 36});

    // Each button passes the state it stands for instead of toggling, so tapping the side already
    // chosen asks for the same state again. These lines dereference the pointers set above and
    // must stay after them.
    options.OnClick(*options.soundsOnButton, [&options] { options.Sound_Click(true); });
    options.OnClick(*options.soundsOffButton, [&options] { options.Sound_Click(false); });
    options.OnClick(*options.tutorialOnButton, [&options] { options.Tutorial_Click(true); });
    options.OnClick(*options.tutorialOffButton, [&options] { options.Tutorial_Click(false); });
    options.OnClick(*options.okButton, [&options] { options.OK_Click(); });
    return options;
}

}  // namespace flonkit
