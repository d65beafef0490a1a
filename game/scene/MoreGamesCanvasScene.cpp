
/*
 * Lays out the pop-up that lists other games and makes the template its entries are copied from.
 * The builder works from the outside in: dark panel, card, clipped panel, content, then scroll
 * bar. It stores in the canvas pointers to the parts needed once the list is there, so the grid is
 * still empty when it returns. Taps on the close button go back to the canvas through a click
 * handler.
 */
#include "engine/scene/Scene.h"
#include "engine/ui/UI.h"
#include "game/art/UiArt.h"
#include "game/scene/ScreenKit.h"
#include "game/scene/ScreensScene.h"
#include "game/screens/FadeControl.h"
#include "game/screens/MoreGamesCanvas.h"
#include "game/screens/TellwickGame.h"

namespace flonkit {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

// The parts of an entry exactly fill its height: 10 above the icon, 112 of icon, 34 of name and 6
// below make 162. Change one and the others must follow, or the name overlaps the icon.
constexpr Vector2 kEntrySize{150, 162};
constexpr float kIconSide = 112;
const Color kEntryFace{0.17f, 0.21f, 0.36f, 1};
const Color kIconWell{0.26f, 0.31f, 0.50f, 1};

// Anchor and pivot are both the top centre, so `position` places the top edge, not the middle as
// At() does. Negative y goes down, and a change of height moves only the bottom edge.
engine::UiRectDef TopCentre(Vector2 position, Vector2 size) {
    return {.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}, .pivot = {0.5f, 1}, .anchoredPosition = position,
            .sizeDelta = size};
}

// The entry every listed game is a copy of: a rounded tile that is its button, the icon well
// showing the grid picture until the game's icon comes, and the name under it.
GameObject& BuildGameItem(ScreenKit& kit) {
    GameObject& item = kit.scene.CreateTemplate("GameItem");
    item.AddComponent<engine::UiRect>(TopCentre({0, 0}, kEntrySize));
    auto& face = item.AddComponent<engine::UiImage>(kEntryFace);
    face.cornerRadius = 26;
    face.dropOffset = {0, 6};
    face.dropColor = {kEntryFace.r * 0.6f, kEntryFace.g * 0.6f, kEntryFace.b * 0.6f, 1};
    item.AddComponent<engine::UiButton>();
    auto& game = item.AddComponent<TellwickGame>();
    engine::UiImage& icon = kit.Picture(item, "Icon", TopCentre({0, -10}, {kIconSide, kIconSide}),
                                        kit.IconTexture(art::Icon::MoreGames), kIconWell);
    icon.cornerRadius = 22;
    icon.raycastTarget = false;
    game.IconImage = &icon;
    // Stretched across the tile's bottom edge, 8 narrower than the tile: 142 units for a tile of
    // 150. The text stays empty in the template.
    game.NameText = &kit.Label(item, "Name", {.anchorMin = {0, 0}, .anchorMax = {1, 0}, .pivot = {0.5f, 0},
                                              .anchoredPosition = {0, 6}, .sizeDelta = {-8, 34}},
                               "", 20);
    return item;
}

}  // namespace

MoreGamesCanvas& BuildMoreGamesCanvas(ScreenKit& kit) {
    MoreGamesCanvas& canvas = kit.Screen<MoreGamesCanvas>("MoreGamesCanvas", screen_order::kPopup);
    GameObject& root = canvas.Object();
    canvas.darkPanelFade = &kit.DarkPanel(root);

    GameObject& window = kit.Card(root, "Window", Centered({0, -10}, {470, 700}));
    // Shifted 30 left to clear the close button: on the 470 wide card the title ends at 370 and
    // the button starts at 382. Both are centred 58 below the card's top.
    kit.Label(window, "Title", TopCentre({-30, -28}, {330, 60}), "More Games", 44);
    engine::UiButton& close = kit.Button(window, "CloseButton", At({1, 1}, {-50, -58}, {76, 76}),
                                         {.face = palette::kGrey, .icon = art::Icon::Close});
    canvas.OnClick(close, [&canvas] { canvas.Close_Click(); });

    // The panel clips and scrolls the grid; the content grows with the list.
    GameObject& panel = kit.Element(window, "GamesPanel",
                                    {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .anchoredPosition = {-4, -56},
                                     .sizeDelta = {-48, -136}});
    panel.AddComponent<engine::UiImage>(Color::Clear());  // catches the wheel and drags between entries
    // Hung from the panel's top edge, so added height extends downwards and the first row stays in
    // place.
    GameObject& content = kit.Element(panel, "Content",
                                      TopCentre({0, 0}, {MoreGamesCanvas::kContentWidth, MoreGamesCanvas::kLeastContentHeight}));
    panel.AddComponent<engine::UiScrollView>(&content);
    canvas.contentPanel = &content;

    // Uses the panel's vertical offset and inset (-56 and -136), so the two stay level. Keep them
    // equal when moving either.
    GameObject& scroll = kit.Element(
        window, "ScrollBar",
        {.anchorMin = {1, 0}, .anchorMax = {1, 1}, .anchoredPosition = {-16, -56}, .sizeDelta = {8, -136}});
    auto& track = scroll.AddComponent<engine::UiImage>(Color{0, 0, 0, 0.25f});
    track.cornerRadius = 4;
    track.raycastTarget = false;
    canvas.scrollBar = &scroll;

    canvas.gameItemPrefab = &BuildGameItem(kit);
    return canvas;
}

}  // namespace flonkit
