#include "game/scene/ScreensScene.h"
#include "game/screens/InGameCanvas.h"
#include "game/screens/Tutorial.h"

namespace flonkit {

namespace {

using engine::Color;

// A button face's picture: a soft top-to-bottom shade of one colour, rounded by the image.
engine::Image ShadedFace(Color top, Color bottom) {
    constexpr int kHeight = 32;
    engine::Image image(4, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        float t = static_cast<float>(y) / (kHeight - 1);
        Color c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t, 1};
        for (int x = 0; x < image.width; ++x) image.Set(x, y, c);
    }
    return image;
}

Color Darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

}  // namespace

InGameCanvas& BuildInGameCanvas(ScreenKit& kit) {
    InGameCanvas& canvas = kit.Screen<InGameCanvas>("InGameCanvas", screen_order::kInGame);
    engine::GameObject& root = canvas.Object();
    // The top strip of the window takes no jumps (the ball listens below 85 % of the height),
    // so the two buttons sit there and a press never makes the ball jump as well.
    const engine::Vector2 top{0.5f, 1}, topRight{1, 1};

    // The score: big, bold and outlined, readable over the sky and the water alike.
    engine::UiText& score = kit.Label(root, "ScoreText", At(top, {0, -118}, {360, 150}), "0", 112);
    score.outline = 5;
    score.outlineColor = Color{0.05f, 0.10f, 0.25f, 0.9f};
    score.shadowOffset = {0, 6};
    score.Object().AddComponent<engine::UiAnimation>(engine::UiMotionStep{engine::UiMotion::Pop, 0.4f, 0},
                                                     engine::UiMotionStep{engine::UiMotion::Fade, 0.3f, 0});
    canvas.scoreText = &score;

    engine::UiButton& pause = kit.Button(root, "PauseButton", At(topRight, {-70, -72}, {100, 100}),
                                         {.face = palette::kBlue, .icon = art::Icon::Pause});
    canvas.OnClick(pause, [&canvas] { canvas.PauseButton_Click(); });
    canvas.pauseButton = &pause;
    pause.navigable = false;  // during a run the gamepad's A and Space tap; P and Start pause

    // The tutorial: what to do, in a soft card above the ball, with room around its longest line.
    engine::UiText& text = kit.Label(root, "TutorialText", At(top, {0, -290}, {470, 180}),
                                     "Tap to jump\nDrop through the hoops\nAvoid the lasers", 31);
    text.outline = 2;
    text.outlineColor = Color{0.05f, 0.10f, 0.25f, 0.8f};
    auto& card = text.Object().AddComponent<engine::UiImage>(Color{0.06f, 0.09f, 0.20f, 0.55f});
    card.cornerRadius = 32;
    card.raycastTarget = false;
    text.Object().AddComponent<engine::UiAnimation>(engine::UiMotionStep{engine::UiMotion::Pop, 0.5f, 0.15f},
                                                    engine::UiMotionStep{engine::UiMotion::Pop, 0.3f, 0});
    canvas.tutorialText = &text;

    // OK: red until the player has made the ball jump once, then green.
    const Color ready = palette::kGreen, notYet = palette::kRed;
    engine::UiButton& ok = kit.Button(root, "TutorialOKButton", At(topRight, {-104, -72}, {176, 100}),
                                      {.face = Color::White(), .icon = art::Icon::Ok, .caption = "OK", .captionSize = 40});
    ok.disabledColor = Color{0.92f, 0.92f, 0.92f, 1};  // the red says it all; keep it opaque
    ok.Object().RequireComponent<engine::UiImage>().dropColor = Color{0, 0, 0, 0.28f};
    auto readySprite = kit.Texture("button.ready", [ready] { return ShadedFace(ready, Darker(ready, 0.85f)); });
    canvas.redButtonSprite = kit.Texture("button.notYet", [notYet] { return ShadedFace(notYet, Darker(notYet, 0.85f)); });
    ok.Object().RequireComponent<engine::UiImage>().sprite = readySprite;
    canvas.OnClick(ok, [&canvas] { canvas.TutorialOKButton_Click(); });
    canvas.tutorialOKButton = &ok;
    auto& unlock = root.AddComponent<TutorialOKUnlock>();
    unlock.button = &ok;
    unlock.readySprite = readySprite;

    // The tapping hand, under the ball where a thumb would tap.
    engine::UiImage& hand = kit.Picture(root, "TapImageTutorial", Centered({0, -190}, {190, 190}), nullptr);
    auto& tutorial = hand.Object().AddComponent<Tutorial>();
    tutorial.sprite1 = kit.Texture("hand.up", [] { return art::HandImage(0, 256); });
    tutorial.sprite2 = kit.Texture("hand.down", [] { return art::HandImage(1, 256); });
    canvas.tapImageTutorial = &tutorial;
    return canvas;
}

}  // namespace flonkit
