// Labels: rasterised only when their text, style or the canvas scale change, drawn as one
// textured quad placed by their alignment.
#include <gtest/gtest.h>

#include "engine/ui/UI.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using engine::TextAnchor;
using engine::UiText;
using engine::Vector2;
using ui_test::Centered;
using ui_test::UiWorld;

TEST(UiLabel, RasterisesOnlyWhenTextStyleOrCanvasScaleChange) {
    UiWorld w;
    int calls = 0;
    float lastPixels = 0;
    // Replaces the rasteriser that UiWorld installed, wrapping the same fake so that calls and
    // pixel sizes can be recorded.
    w.ui.SetTextRasterizer([&](std::string_view text, const engine::TextStyle& style) {
        ++calls;
        lastPixels = style.sizePixels;
        return ui_test::FakeRaster(text, style);
    });
    auto& screen = w.Screen("InGame");
    auto& o = w.Element(screen, "scoreText", Centered({300, 100}));
    auto& label = o.AddComponent<UiText>("12", 40);
    w.Draw();
    w.Draw();
    EXPECT_EQ(calls, 1);
    // Setting the text it already has must not discard the picture.
    label.SetText("12");
    w.Draw();
    EXPECT_EQ(calls, 1);
    label.SetText("13");
    w.Draw();
    EXPECT_EQ(calls, 2);
    // The colour is part of the picture and not a tint on the quad, so changing it costs a new
    // raster, as the outline does.
    label.color = {1, 0, 0, 1};
    w.Draw();
    EXPECT_EQ(calls, 3);
    label.outline = 2;
    w.Draw();
    EXPECT_EQ(calls, 4);

    // A scaled element stretches the picture it has.
    o.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    auto quads = w.Draw();
    // An object's own scale is not part of what triggers a raster; only the quad shrinks.
    EXPECT_EQ(calls, 4);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].max.x - quads[0].min.x, 20);  // 2 characters of 20 px, halved
    EXPECT_EQ(quads[0].texture, label.RasterTexture());

    // A bigger window raises the pixel size.
    w.sim.GetEngine().GetInput().SetScreenSize({1080, 1920});
    w.Draw();
    EXPECT_EQ(calls, 5);
    EXPECT_FLOAT_EQ(lastPixels, 80);
    EXPECT_EQ(label.RasterCount(), 5);

    // Empty text draws nothing and rasterises nothing.
    label.SetText("");
    EXPECT_TRUE(w.Draw().empty());
    EXPECT_EQ(calls, 5);
}

// The fake makes 4 characters at size 20 into 4 * 20 * 0.5 = 40 by 20 pixels. With y upwards,
// UpperLeft puts the quad's minimum at 530 - 20 = 510, and MiddleCenter at (270 - 20, 480 - 10) =
// (250, 470).
TEST(UiLabel, IsPlacedInItsRectByItsAlignment) {
    struct Case {
        TextAnchor anchor;
        Vector2 min;  // the quad's corner; rect [120, 430]..[420, 530], picture 40 x 20
    };
    for (const Case& c : {Case{TextAnchor::UpperLeft, {120, 510}}, Case{TextAnchor::MiddleCenter, {250, 470}},
                          Case{TextAnchor::LowerRight, {380, 430}}, Case{TextAnchor::MiddleRight, {380, 470}}}) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        UiWorld w;
        auto& screen = w.Screen("Screen");
        auto& o = w.Element(screen, "Label", Centered({300, 100}));
        auto& label = o.AddComponent<UiText>("Best", 20);
        label.alignment = c.anchor;
        auto quads = w.Draw();
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].min, c.min);
        EXPECT_EQ(quads[0].max, (c.min + Vector2{40, 20}));
        EXPECT_NE(quads[0].texture, nullptr);
    }
}

TEST(UiLabel, ACloneRasterisesItsOwnPicture) {
    UiWorld w;
    auto& screen = w.Screen("MoreGames");
    auto& item = w.Element(screen, "Item", Centered({100, 40}));
    item.AddComponent<UiText>("Game", 20);
    // Drawn before cloning, so the original already holds a texture that the clone could wrongly
    // share.
    w.Draw();
    auto& copy = w.GetScene().Instantiate(item, &screen);
    copy.GetComponent<UiText>()->SetText("Other game");
    w.Draw();
    EXPECT_NE(copy.GetComponent<UiText>()->RasterTexture(), item.GetComponent<UiText>()->RasterTexture());
    // Still 4 characters * 10 pixels. The clone's 10 characters would make it 100 wide.
    EXPECT_EQ(item.GetComponent<UiText>()->RasterTexture()->Width(), 40);
}

}  // namespace
