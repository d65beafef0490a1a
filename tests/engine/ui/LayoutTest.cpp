// Layout on the reference canvas, draw order, inactive objects, group opacity and materials.
#include <gtest/gtest.h>

#include "engine/ui/UI.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::Color;
using engine::UiBounds;
using engine::Vector2;
using ui_test::Centered;
using ui_test::FullScreen;
using ui_test::UiWorld;

// Compares edge by edge, so a failure names the edge that moved. The tolerance is needed because
// canvas sizes are quotients, such as 1080 / 2.4375 = 443.0769.
void ExpectBounds(const UiBounds& got, const UiBounds& want) {
    EXPECT_NEAR(got.min.x, want.min.x, 1e-3f);
    EXPECT_NEAR(got.min.y, want.min.y, 1e-3f);
    EXPECT_NEAR(got.max.x, want.max.x, 1e-3f);
    EXPECT_NEAR(got.max.y, want.max.y, 1e-3f);
}

// Each case lays out the same two elements in a new world and checks three things in turn: the
// scale factor, the rects in reference units, and the same rects in pixels. The first case has
// scale 1, which makes 540 x 960 the reference size that the other scales are ratios to.
TEST(UiLayout, AnchoredRectsFollowTheWindowOnTheReferenceCanvas) {
    struct Case {
        Vector2 window;
        engine::UiScaling scaling;
        float scale;    // pixels per reference unit
        Vector2 canvas;  // the window in reference units
    };
    const engine::UiScaling expand{};
    // At 1 only the height ratio counts: 2340 / 960 = 2.4375, although the width ratio is 2. At
    // 0.5 the two ratios are blended by their geometric mean: a 1080 x 2160 window has ratios 2
    // and 2.25, so the scale is sqrt(4.5), about 2.12.
    const engine::UiScaling height{.mode = engine::UiScaleMode::MatchWidthOrHeight, .matchWidthOrHeight = 1};
    const engine::UiScaling blend{.mode = engine::UiScaleMode::MatchWidthOrHeight, .matchWidthOrHeight = 0.5f};
    // The expanding mode takes the smaller of the two ratios, so the canvas never gets smaller
    // than the reference in either direction. For 960 x 600 the ratios are 1.78 and 0.625; 0.625
    // wins and the canvas becomes 960 / 0.625 = 1536 wide and 960 high.
    for (const Case& c : {Case{{540, 960}, expand, 1, {540, 960}},
                          Case{{1080, 1920}, expand, 2, {540, 960}},
                          Case{{1080, 2340}, expand, 2, {540, 1170}},        // a tall phone: the width matches
                          Case{{960, 600}, expand, 0.625f, {1536, 960}},    // landscape: the height matches
                          Case{{1080, 2340}, height, 2.4375f, {443.0769f, 960}},
                          Case{{1080, 2160}, blend, std::sqrt(2.0f * 2.25f), {1080 / std::sqrt(4.5f), 2160 / std::sqrt(4.5f)}}}) {
        SCOPED_TRACE(testing::Message() << c.window.x << "x" << c.window.y);
        UiWorld w(c.window);
        w.ui.SetScaling(c.scaling);
        auto& screen = w.Screen("Screen");
        // Top-right corner, 10 in and 20 down.
        auto& corner = w.Element(screen, "Corner",
                                 {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .pivot = {1, 1}, .anchoredPosition = {-10, -20},
                                  .sizeDelta = {100, 50}});
        // Along the bottom, 20 in from each side, 80 high.
        auto& bar = w.Element(screen, "Bar",
                              {.anchorMin = {0, 0}, .anchorMax = {1, 0}, .pivot = {0.5f, 0}, .sizeDelta = {-40, 80}});
        w.ui.Layout();
        EXPECT_NEAR(w.ui.ScaleFactor(), c.scale, 1e-4f);
        Vector2 W = c.canvas;
        // Canvas y grows upwards from the bottom. The pivot is the element's own top-right corner,
        // so that corner lands at W - (10, 20), and the size of 100 x 50 is then taken off to
        // reach the minimum at W - (110, 70).
        UiBounds cornerCanvas{{W.x - 110, W.y - 70}, {W.x - 10, W.y - 20}};
        // Where the anchors are apart, sizeDelta is added to the distance between them, so -40
        // gives a width of W.x - 40, shared out as 20 on each side by the centred pivot.
        // Vertically the anchors coincide, so 80 is simply the height.
        UiBounds barCanvas{{20, 0}, {W.x - 20, 80}};
        const auto& cr = corner.RequireComponent<engine::UiRect>();
        const auto& br = bar.RequireComponent<engine::UiRect>();
        ExpectBounds(cr.CanvasRect(), cornerCanvas);
        ExpectBounds(br.CanvasRect(), barCanvas);
        // Pixels are canvas units times the scale factor, with the same origin. At scale 2 the bar
        // starts at x = 40 and is 160 high.
        ExpectBounds(cr.PixelRect(), {cornerCanvas.min * c.scale, cornerCanvas.max * c.scale});
        ExpectBounds(br.PixelRect(), {barCanvas.min * c.scale, barCanvas.max * c.scale});
        EXPECT_NEAR(br.Size().x, W.x - 40, 1e-3f);
    }
}

// The default window gives scale 1 and a screen centre of (270, 480), so the expected pixel rects
// can be worked out directly in reference units.
TEST(UiLayout, ScaleShrinksAnElementAndItsChildrenAboutItsPivot) {
    UiWorld w;
    auto& screen = w.Screen("Screen");
    auto& parent = w.Element(screen, "Parent", Centered({200, 200}));
    auto& filler = w.Element(parent, "Filler", FullScreen());
    auto& offset = w.Element(parent, "Offset", Centered({20, 20}, {100, 0}));
    auto& sibling = w.Element(screen, "Sibling", Centered({40, 40}, {0, 300}));
    parent.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    w.ui.Layout();
    // The 200 x 200 parent is halved to 100 x 100 about its centred pivot, which leaves the centre
    // at (270, 480) and puts the edges 50 away from it.
    ExpectBounds(parent.RequireComponent<engine::UiRect>().PixelRect(), {{220, 430}, {320, 530}});
    ExpectBounds(filler.RequireComponent<engine::UiRect>().PixelRect(), {{220, 430}, {320, 530}});
    // The parent's scale applies to a child's offset as well as its size: 100 to the right becomes
    // 50, so the centre is (320, 480), and 20 x 20 becomes 10 x 10.
    ExpectBounds(offset.RequireComponent<engine::UiRect>().PixelRect(), {{315, 475}, {325, 485}});
    // The sibling hangs from the screen, not from the scaled parent, so it keeps its full 40 x 40
    // size around (270, 780).
    ExpectBounds(sibling.RequireComponent<engine::UiRect>().PixelRect(), {{250, 760}, {290, 800}});
    // The anchored position is the local position: moving one moves the other.
    parent.GetTransform().SetLocalPosition({-100, 50, 0});
    // Read before the next layout, so the anchored position has to follow the transform at once.
    EXPECT_EQ(parent.RequireComponent<engine::UiRect>().AnchoredPosition(), (Vector2{-100, 50}));
    w.ui.Layout();
    // The parent's centre is now (270 - 100, 480 + 50) = (170, 530). Its own position is not
    // scaled by its own 0.5; only the size is.
    ExpectBounds(filler.RequireComponent<engine::UiRect>().PixelRect(), {{120, 480}, {220, 580}});
}

// Every panel has a colour of its own, so the list of quad colours identifies which elements were
// drawn and in which order.
TEST(UiDrawOrder, ScreensBySortOrderThenSceneOrderAndDepthFirstInside) {
    UiWorld w;
    // Made in the order A, B, C, each a full-screen panel with a tinted child.
    auto& a = w.Screen("A", 5);
    auto& b = w.Screen("B", 0);
    auto& c = w.Screen("C", 5);
    auto& aPanel = w.Panel(a, "APanel", FullScreen(), {1, 0, 0, 1});
    w.Panel(aPanel, "AChild", Centered({10, 10}), {1, 0.5f, 0, 1});
    w.Panel(a, "ASibling", Centered({10, 10}), {1, 0, 0.5f, 1});
    w.Panel(b, "BPanel", FullScreen(), {0, 1, 0, 1});
    w.Panel(c, "CPanel", FullScreen(), {0, 0, 1, 1});
    // If inactive objects were drawn, this would add a black quad at the end of the list.
    auto& hidden = w.Panel(c, "Hidden", FullScreen(), {0, 0, 0, 1});
    hidden.SetActive(false);

    std::vector<Color> colors;
    for (const auto& q : w.Draw()) colors.push_back(q.color);
    // B comes first with order 0. A and C tie at 5, so the one made first goes first. Inside A the
    // child follows its panel directly, before the panel's sibling.
    std::vector<Color> expected{{0, 1, 0, 1}, {1, 0, 0, 1}, {1, 0.5f, 0, 1}, {1, 0, 0.5f, 1}, {0, 0, 1, 1}};
    EXPECT_EQ(colors, expected);

    // An inactive screen is not drawn; raising a screen's order moves it on top.
    c.SetActive(false);
    // The order is a plain field that the next draw must pick up. Going from 0 to 10 moves B from
    // before A to after it.
    b.GetComponent<engine::UiScreen>()->sortOrder = 10;
    colors.clear();
    for (const auto& q : w.Draw()) colors.push_back(q.color);
    expected = {{1, 0, 0, 1}, {1, 0.5f, 0, 1}, {1, 0, 0.5f, 1}, {0, 1, 0, 1}};
    EXPECT_EQ(colors, expected);
}

// Quads arrive in draw order: Outer, Inner, the label, Outside. The indices below depend on that
// order.
TEST(UiGroupOpacity, MultipliesIntoEveryQuadBelow) {
    UiWorld w;
    auto& screen = w.Screen("Screen");
    auto& outer = w.Panel(screen, "Outer", FullScreen(), {1, 1, 1, 1});
    auto& inner = w.Panel(outer, "Inner", Centered({100, 100}), {1, 1, 1, 0.8f});
    auto& label = w.Element(inner, "Label", FullScreen());
    label.AddComponent<engine::UiText>("Hi", 20);
    w.Panel(screen, "Outside", Centered({10, 10}), {1, 1, 1, 1});
    // A group also fades the image on its own object, which is why quad 0 is already at 0.5.
    outer.AddComponent<engine::UiGroup>().alpha = 0.5f;
    inner.AddComponent<engine::UiGroup>().alpha = 0.5f;

    auto quads = w.Draw();
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_FLOAT_EQ(quads[0].color.a, 0.5f);
    // Both groups and the image's own alpha multiply: 0.5 * 0.5 * 0.8 = 0.2. The label below gets
    // 0.25, because the 0.8 belongs to Inner's image and is not passed on to children.
    EXPECT_FLOAT_EQ(quads[1].color.a, 0.5f * 0.5f * 0.8f);
    EXPECT_FLOAT_EQ(quads[2].color.a, 0.25f);  // the label
    EXPECT_FLOAT_EQ(quads[3].color.a, 1.0f);   // outside the groups

    // A transparent group draws nothing below it; ignoreParentGroups starts afresh.
    outer.GetComponent<engine::UiGroup>()->alpha = 0;
    // Inner's group alpha becomes 0 * 0.5 = 0 and its quads are left out, not emitted as
    // transparent ones. Only Outside remains.
    EXPECT_EQ(w.Draw().size(), 1u);
    inner.GetComponent<engine::UiGroup>()->ignoreParentGroups = true;
    quads = w.Draw();
    // Inner, its label and Outside. Outer's own image stays hidden, so Inner is now quad 0, with
    // its group's 0.5 times its own 0.8.
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_FLOAT_EQ(quads[0].color.a, 0.5f * 0.8f);
}

TEST(UiImageMaterial, APrivateCopyTintsOnlyItsOwnImage) {
    UiWorld w;
    auto& screen = w.Screen("Screen");
    // A white material leaves the image colours as they are, so any change seen later comes from
    // the edits made below.
    auto shared = std::make_shared<engine::UiMaterial>(engine::UiMaterial{{1, 1, 1, 1}, "Panel"});
    auto& first = w.Panel(screen, "First", Centered({10, 10}, {-50, 0}), {1, 0, 0, 1});
    auto& second = w.Panel(screen, "Second", Centered({10, 10}, {50, 0}), {0, 1, 0, 1});
    first.GetComponent<engine::UiImage>()->material = shared;
    second.GetComponent<engine::UiImage>()->material = shared;

    // This must give the first image a material of its own before changing it. Writing into the
    // shared one would fade the second image too.
    first.GetComponent<engine::UiImage>()->SetMaterialColor({1, 1, 1, 0.25f});
    auto quads = w.Draw();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].color, (Color{1, 0, 0, 0.25f}));
    EXPECT_EQ(quads[1].color, (Color{0, 1, 0, 1}));
    // The shared material still tints the images that share it.
    shared->color = {0.5f, 0.5f, 0.5f, 1};
    quads = w.Draw();
    EXPECT_EQ(quads[0].color, (Color{1, 0, 0, 0.25f}));
    // Material and image colours multiply per channel: green 1 * 0.5 = 0.5, while red and blue
    // stay 0.
    EXPECT_EQ(quads[1].color, (Color{0, 0.5f, 0, 1}));
    // A clone of an image with a private material gets a private material of its own.
    auto& clone = w.GetScene().Instantiate(first, &screen);
    clone.GetComponent<engine::UiImage>()->MaterialCopy().color = {1, 1, 1, 1};
    // Had the clone kept the first image's material, the white written above would have brought
    // this alpha back to 1.
    EXPECT_EQ(first.GetComponent<engine::UiImage>()->EffectiveColor(), (Color{1, 0, 0, 0.25f}));
}

// The window is twice the reference size, so lengths double on their way to the quad while texture
// coordinates pass through unchanged. The 100 x 50 rect becomes 200 x 100 pixels around (540,
// 960), and the radius of 8 becomes 16.
TEST(UiImageDraw, CarriesSpriteUvAndCornerRadiusInPixels) {
    UiWorld w({1080, 1920});
    auto& screen = w.Screen("Screen");
    auto sprite = std::make_shared<engine::Texture>(engine::Image(4, 4), "ball");
    auto& o = w.Panel(screen, "Icon", Centered({100, 50}));
    auto& image = *o.GetComponent<engine::UiImage>();
    image.sprite = sprite;
    image.uvMin = {0.5f, 0};
    image.cornerRadius = 8;
    auto quads = w.Draw();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].texture, sprite.get());
    EXPECT_EQ(quads[0].uvMin, (Vector2{0.5f, 0}));
    EXPECT_FLOAT_EQ(quads[0].cornerRadius, 16);
    EXPECT_EQ(quads[0].min, (Vector2{440, 910}));
    EXPECT_EQ(quads[0].max, (Vector2{640, 1010}));
    // A clip rectangle whose minimum lies beyond its maximum stands for no clipping at all.
    EXPECT_GT(quads[0].clipMin.x, quads[0].clipMax.x);  // not clipped
    // A disabled image is neither drawn nor hit.
    image.SetEnabled(false);
    EXPECT_TRUE(w.Draw().empty());
    // The point is the window's centre, which lies inside the image's rect, so only the disabled
    // state can explain the miss.
    EXPECT_EQ(w.ui.HitTest({540, 960}), nullptr);
}

}  // namespace

// The drop is a second quad emitted before the face, so that the face covers it.
TEST(UiDraw, AnImagesDropIsItsShapeShiftedUnderItInTheDropColour) {
    ui_test::UiWorld w;
    engine::GameObject& screen = w.Screen("S");
    engine::GameObject& b = w.Panel(screen, "B", {.sizeDelta = {200, 100}}, engine::Color{0, 1, 0, 1});
    auto& image = b.RequireComponent<engine::UiImage>();
    image.cornerRadius = 20;
    // A positive y offset points down, against the upward y of the quads. That is why the drop's
    // minimum is 6 lower than the face's.
    image.dropOffset = {0, 6};
    image.dropColor = {0, 0.5f, 0, 1};
    auto quads = w.Draw();
    ASSERT_EQ(quads.size(), 2u);
    const engine::Quad2D &drop = quads[0], &face = quads[1];
    EXPECT_EQ(drop.color.g, 0.5f) << "drawn first, under the face";
    EXPECT_EQ(face.color.g, 1);
    EXPECT_NEAR(face.min.y - drop.min.y, 6, 0.01f) << "6 reference units down at scale 1";
    EXPECT_EQ(face.min.x, drop.min.x);
    EXPECT_EQ(face.cornerRadius, drop.cornerRadius) << "the same shape";
    // With alpha 0 the drop's quad is left out altogether, so the draw returns the face alone.
    image.dropColor.a = 0;
    EXPECT_EQ(w.Draw().size(), 1u) << "no drop without its colour";
}
