#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Simulation.h"
#include "engine/log/Log.h"
#include "platform/popups/DesktopPopups.h"
#include "platform/popups/ScriptedPopups.h"
#include "platform/url/ScriptedUrlOpener.h"
#include "support/Click.h"

namespace {

using platform::AndroidRateResult;
using platform::AppleRateResult;
using platform::PopupsFailure;

// Notes what an overlay draws.
struct Quads final : engine::Overlay2D {
    std::vector<engine::Quad2D> drawn;
    void DrawQuad(const engine::Quad2D& q) override { drawn.push_back(q); }
};

platform::RateDialog Dialog() { return {"Like it?", "Please rate.", "market://details?id=com.example.game"}; }

TEST(Popups, AnAnswerReachesBothFormsOfTheHandlerAtTheNextFrameCLOSEDOnlyTheAndroidOne) {
    engine::Simulation sim;
    auto& popups = sim.GetEngine().AddSystem<platform::ScriptedPopups>(sim.GetEngine());
    std::vector<AndroidRateResult> android;
    std::vector<AppleRateResult> apple;
    popups.onRateDialogClosed.Add([&](AndroidRateResult r) { android.push_back(r); });
    popups.onAppleRateDialogClosed.Add([&](AppleRateResult r) { apple.push_back(r); });

    EXPECT_EQ(popups.ShowRateDialog(Dialog()).handle, 1);
    EXPECT_EQ(popups.ShowToast("saved").handle, 2);
    EXPECT_EQ(popups.ShowToast("").failure, PopupsFailure::EmptyToast);
    EXPECT_EQ(popups.ShowRateDialog(Dialog()).handle, 4) << "every request is numbered, refused ones too";
    popups.FinishRateDialog(1, AndroidRateResult::REMIND);
    EXPECT_TRUE(android.empty()) << "not in mid-frame";
    sim.Step(1);
    popups.FinishRateDialog(4, AndroidRateResult::CLOSED);
    sim.Step(1);
    EXPECT_EQ(android, (std::vector{AndroidRateResult::REMIND, AndroidRateResult::CLOSED}));
    EXPECT_EQ(apple, (std::vector{AppleRateResult::REMIND}));
    EXPECT_EQ(popups.toasts.size(), 1u);
}

struct Desktop {
    engine::Simulation sim;
    platform::DesktopPopups& popups{sim.GetEngine().AddSystem<platform::DesktopPopups>(sim.GetEngine())};
    std::vector<AndroidRateResult> answers;
    Desktop() {
        popups.onRateDialogClosed.Add([this](AndroidRateResult r) { answers.push_back(r); });
    }
    engine::Vector2 Centre(const char* name) {
        for (auto& b : platform::OverlayLayer::Of(sim.GetEngine()).VisibleButtons())
            if (b.name == name) return b.Centre();
        ADD_FAILURE() << "no button " << name;
        return {};
    }
    void Tap(engine::Vector2 at) { testing_support::Click(sim, at); }
};

TEST(DesktopPopups, TheDialogShowsItsThreeButtonsBelowTheMiddleAndOneDialogAtATime) {
    Desktop d;
    auto& layer = platform::OverlayLayer::Of(d.sim.GetEngine());
    EXPECT_TRUE(layer.VisibleButtons().empty());
    EXPECT_EQ(d.popups.ShowRateDialog(Dialog()).failure, PopupsFailure::None);
    EXPECT_EQ(d.popups.ShowRateDialog(Dialog()).failure, PopupsFailure::DialogAlreadyUp);
    EXPECT_TRUE(layer.ModalUp());
    for (engine::Vector2 screen : {engine::Vector2{540, 960}, {1080, 1920}, {960, 540}}) {
        d.sim.GetEngine().GetInput().SetScreenSize(screen);
        auto buttons = layer.VisibleButtons();
        ASSERT_EQ(buttons.size(), 3u);
        std::vector<std::string> names;
        for (auto& b : buttons) {
            names.push_back(b.name);
            EXPECT_TRUE(b.enabled);
            EXPECT_LT(b.max.y, screen.y * 0.5f) << b.name << ": the Space key would press it";
            EXPECT_GE(b.min.x, 0);
            EXPECT_LE(b.max.x, screen.x);
            EXPECT_GE(b.min.y, 0);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"Rate app", "Later", "No, thanks"}));
    }
}

TEST(DesktopPopups, RateAppOpensTheStoreLinkAndReportsRatedEvenWhenItCannot) {
    struct Case {
        const char* name;
        bool opener;
        std::string storePage;
        bool opened;
    };
    for (auto c : {Case{"opened", true, "https://store.example.test/?id={0}", true},
                   Case{"no store page configured", true, "", false}, Case{"no opener", false, "", false}}) {
        SCOPED_TRACE(c.name);
        Desktop d;
        platform::ScriptedUrlOpener* opener = nullptr;
        if (c.opener) opener = &d.sim.GetEngine().AddSystem<platform::ScriptedUrlOpener>(d.sim.GetEngine(), c.storePage);
        engine::LogCapture log;
        d.popups.ShowRateDialog(Dialog());
        d.Tap(d.Centre("Rate app"));
        EXPECT_EQ(d.answers, std::vector{AndroidRateResult::RATED});
        EXPECT_EQ(d.popups.DialogShown(), nullptr);
        if (opener) {
            EXPECT_EQ(opener->opened.size(), c.opened ? 1u : 0u);
        }
        EXPECT_EQ(log.Contains("the store link was not opened"), !c.opened);
    }
}

TEST(DesktopPopups, ToastsComeOneAfterAnotherFadingNearTheBottomAndTakeNoInput) {
    Desktop d;  // 120 frames a second
    EXPECT_EQ(d.popups.ShowToast("first").failure, PopupsFailure::None);
    EXPECT_EQ(d.popups.ShowToast("second").failure, PopupsFailure::None);
    ASSERT_NE(d.popups.ToastShown(), nullptr);
    EXPECT_EQ(*d.popups.ToastShown(), "first");
    EXPECT_EQ(d.popups.ToastOpacity(), 0) << "it fades in";
    EXPECT_FALSE(platform::OverlayLayer::Of(d.sim.GetEngine()).ModalUp());

    // A tap while a toast is up is the game's.
    bool gameSawIt = false;
    d.sim.beforeFrame = [&](std::int64_t) { gameSawIt |= d.sim.GetEngine().GetInput().PointerDown(); };
    d.sim.Tap({270, 180});
    d.sim.Step(12);  // 0.1 s
    EXPECT_TRUE(gameSawIt);
    EXPECT_NEAR(d.popups.ToastOpacity(), 0.4f, 0.05f);
    d.sim.Step(108);  // 1 s
    EXPECT_EQ(d.popups.ToastOpacity(), 1);
    Quads quads;
    platform::OverlayLayer::Of(d.sim.GetEngine()).DrawOverlay(quads);
    ASSERT_FALSE(quads.drawn.empty());
    for (auto& q : quads.drawn) EXPECT_LT(q.max.y, 960 * 0.3f) << "near the bottom";
    d.sim.Step(108);  // 1.9 s
    EXPECT_NEAR(d.popups.ToastOpacity(), 0.4f, 0.05f);
    d.sim.Step(13);  // past 2 s: the next one
    ASSERT_NE(d.popups.ToastShown(), nullptr);
    EXPECT_EQ(*d.popups.ToastShown(), "second");
    d.sim.Step(241);
    EXPECT_EQ(d.popups.ToastShown(), nullptr);
}

TEST(DesktopPopups, ToastsBeyondTheQueueAreDropped) {
    Desktop d;
    d.popups.ShowToast("shown");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.popups.ShowToast("waiting").failure, PopupsFailure::None);
    EXPECT_EQ(d.popups.ShowToast("one too many").failure, PopupsFailure::ToastQueueFull);
}

}  // namespace
