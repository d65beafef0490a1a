// The character shop as a player uses it: open it, scroll to a window, tap the window or its price,
// and look at the balance, the windows and what the game stored.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "game/course/GemManager.h"
#include "game/player/CostumeManager.h"
#include "game/screens/Screens.h"
#include "game/services/SoundManager.h"
#include "support/HeadlessGame.h"
#include "support/Screens.h"
#include "support/TempDir.h"

using testing_support::CentreOf;
using testing_support::Click;
using testing_support::FindDeep;
using testing_support::FindOnScreen;
using testing_support::HeadlessGame;
using testing_support::Visible;

namespace {

// The colours come from the shop's own constants, so a change of shade there needs no change here.
constexpr engine::Color kGreen = flonkit::ShopCanvas::kWornColor;
constexpr engine::Color kBlue = flonkit::ShopCanvas::kOwnedColor;

// Hears the shop's two sounds: each gets a long silent clip of its own, and a sound has started
// (and is still sounding) while the audio system holds its clip for a voice.
class SoundSpy {
public:
    // Replaces the clips under the two names, so it must run before the sounds it is to count. The
    // local reference ends with each turn of the loop, which leaves one in the map and one in the
    // manager.
    explicit SoundSpy(flonkit::SoundManager& sm) {
        for (const char* name : {"butonClick", "buy"}) {
            // 48000 * 20 samples on one channel at 48000 per second last 20 s, longer than the
            // stretches over which the tests compare counts. The samples are zero, so the clip is
            // silent.
            auto clip = engine::AudioClip::FromInt16(name, std::vector<std::int16_t>(48000 * 20), 1, 48000);
            sm.SetClipByName(name, clip);
            clips_[name] = clip;
        }
    }
    // Plays of `name` still sounding (each lasts 20 s); the spy and the manager hold one each.
    long Sounding(const std::string& name) const { return clips_.at(name).use_count() - 2; }

private:
    std::map<std::string, engine::AudioClipRef> clips_;
};

// The whole game with the shop's controls within reach. The helpers look windows up by name at the
// moment of the call, so they read the present state of the screen and hold nothing between calls.
struct Shop {
    explicit Shop(engine::SimulationConfig config = {}) : g(config), sounds(*g.Game().soundManager) {}

    flonkit::ShopCanvas& Canvas() { return *g.Game().canvasManager->ShopCanvas; }
    flonkit::CostumeManager& Costumes() { return *g.Game().costumeManager; }
    int Gems() { return g.Game().gemManager->GemCount(); }
    void SetGems(int n) { g.Game().gemManager->SetGemCount(n); }
    // Costume types are numbered from 1 like the windows, so the result can be compared with a
    // window's id.
    int Worn() { return static_cast<int>(Costumes().PlayerCostumeType()); }

    // As the home screen's shop button does, then the entrance animations.
    void Open() {
        // Show comes first, as on the home screen. Init(1) then selects the characters tab, which
        // is what plays the opening click, so tests that count clicks take their baseline after
        // Open.
        Canvas().Show();
        Canvas().Init(1);
        g.Seconds(1);
    }

    engine::GameObject& Window(int id) {
        engine::GameObject* w = FindOnScreen(g.sim, "ShopCanvas", "CharWindow" + std::to_string(id));
        EXPECT_NE(w, nullptr) << id;
        return *w;
    }
    engine::GameObject* Part(int id, const char* name) { return FindDeep(Window(id), name); }
    bool Shows(int id, const char* name) { return Visible(Part(id, name)); }
    engine::Color Background(int id) { return Part(id, "ItemBackground")->RequireComponent<engine::UiImage>().color; }
    // Reads the label whether or not the price is visible; Shows(id, "CharButton") answers that
    // question.
    std::string Price(int id) {
        return FindDeep(*Part(id, "CharButton"), "Text")->RequireComponent<engine::UiText>().Text();
    }
    // Reads the text on the screen and not the gem manager, so a test can tell whether the display
    // has followed the balance.
    std::string ShownGems() {
        return FindOnScreen(g.sim, "ShopCanvas", "CurrencyBar")
            ->Require("Text")
            .RequireComponent<engine::UiText>()
            .Text();
    }
    engine::GameObject& Panel() { return *FindOnScreen(g.sim, "ShopCanvas", "CharsPanel"); }
    // How far the grid has moved inside its viewport: 0 at the top, growing as lower rows are
    // brought up.
    float ContentTop() { return Panel().Require("Panel").RequireComponent<engine::UiRect>().AnchoredPosition().y; }

    // Turns the wheel over the panel, `notches` away from the player (negative: towards).
    void Wheel(float notches) {
        engine::Input& in = g.Engine().GetInput();
        // The pointer has to rest on the panel before the notches are given, since the wheel acts
        // on what lies under it. The step then lets the panel take the input.
        in.MovePointer(CentreOf(g.sim, Panel()));
        in.Scroll(notches);
        g.sim.Step(1);
    }
    // Wheels the panel until the whole window is in view, as a player looks for it.
    void ScrollTo(int id) {
        // One notch per turn, with positions measured afresh each time because the last notch
        // moved the grid. The limit keeps a panel that does not scroll from looping for ever.
        for (int turns = 0; turns < 60; ++turns) {
            CentreOf(g.sim, Panel());  // a fresh layout
            engine::UiBounds view = Panel().RequireComponent<engine::UiRect>().PixelRect();
            engine::UiBounds w = Window(id).RequireComponent<engine::UiRect>().PixelRect();
            // Pixel y grows upwards, so a window whose bottom edge lies under the view's bottom
            // edge is further down the list, and the wheel must turn towards the player.
            if (w.min.y < view.min.y)
                Wheel(-1);
            else if (w.max.y > view.max.y)
                Wheel(1);
            else
                return;
        }
        // Records a failure without ending the test, so the caller's tap still goes ahead.
        ADD_FAILURE() << "window " << id << " never came into view";
    }
    // A tap on the middle of the window (its portrait).
    void TapWindow(int id) {
        // The tap goes to a point on the screen, so the window must be in view first, or the point
        // would lie outside the panel.
        ScrollTo(id);
        Click(g.sim, CentreOf(g.sim, Window(id)));
    }
    // A tap on the window's price; false when it is not shown.
    bool TapPrice(int id) {
        ScrollTo(id);
        // Returns before any click, so a false result means that the game has received no tap.
        if (!Shows(id, "CharButton")) return false;
        Click(g.sim, CentreOf(g.sim, *Part(id, "CharButton")));
        return true;
    }

    HeadlessGame g;
    SoundSpy sounds;
};

// What a player can see of every window.
struct WindowLook {
    // The comparison covers all four fields and no position, so scrolling alone does not make two
    // looks differ.
    bool question, price, check;
    engine::Color background;
    bool operator==(const WindowLook&) const = default;
};
// The look of window id is at index id - 1. Taken before and after an action, two lists compare
// equal only if no window has changed.
std::vector<WindowLook> Looks(Shop& s) {
    std::vector<WindowLook> out;
    for (int id = 1; id <= flonkit::kCostumeCount; ++id)
        out.push_back(
            {s.Shows(id, "QuestionBackground"), s.Shows(id, "CharButton"), s.Shows(id, "Check"), s.Background(id)});
    return out;
}

}  // namespace

TEST(Shop, OpensWithAClickAndShowsEveryCostumeFromWhatIsStored) {
    Shop s;
    // Bought through the manager and not the shop, before the shop is opened, so the windows must
    // take it from the stored state.
    s.Costumes().BuyCostume(5);
    s.SetGems(737);
    // Counts are compared as differences, because a clip started earlier can still be sounding.
    long clicks = s.sounds.Sounding("butonClick");
    s.Open();
    EXPECT_EQ(s.sounds.Sounding("butonClick") - clicks, 1) << "selecting the characters tab clicks once";
    EXPECT_EQ(s.ShownGems(), "737");
    EXPECT_TRUE(Visible(FindOnScreen(s.g.sim, "ShopCanvas", "CloseButton")));
    EXPECT_TRUE(Visible(FindOnScreen(s.g.sim, "ShopCanvas", "CharsPanelScroll")));
    ASSERT_EQ(s.Canvas().charWindows.size(), 21u);
    for (int id = 1; id <= 21; ++id) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(s.Shows(id, "Portrait"));
        // Costume 1 is owned and worn from the start, and 5 was bought above. The two give one
        // green and one blue window, and the other nineteen must show a question mark and a price.
        bool owned = id == 1 || id == 5;
        EXPECT_EQ(s.Shows(id, "QuestionBackground"), !owned);
        EXPECT_EQ(s.Shows(id, "CharButton"), !owned);
        EXPECT_EQ(s.Shows(id, "Check"), id == 1);
        // An owned window is judged by its background and the others by their price, which changes
        // at 13: window 12 asks 250 and window 13 asks 500.
        if (owned)
            EXPECT_EQ(s.Background(id), id == 1 ? kGreen : kBlue);
        else
            EXPECT_EQ(s.Price(id), id < 13 ? "250" : "500");
    }
    // The balance follows the gems while the shop is up.
    s.SetGems(12);
    // The label catches up on the next frame, not inside SetGemCount.
    s.g.sim.Step(1);
    EXPECT_EQ(s.ShownGems(), "12");
}

TEST(Shop, BuysOnlyWhatTheBalanceCoversAndIsNotOwned) {
    struct Case {
        int id, gems;
        bool byPrice, bought;
    };
    // The balances sit on both sides of each price: 250 buys costume 2 and 249 does not, 500 buys
    // costume 13 and 499 does not. Both ways of tapping appear among the purchases and among the
    // refusals.
    for (auto [id, gems, byPrice, bought] : {Case{2, 250, true, true},
                                             {2, 249, true, false},
                                             {12, 250, false, true},
                                             {13, 500, true, true},
                                             {13, 499, false, false},
                                             {21, 500, false, true},
                                             {21, 0, true, false}}) {
        SCOPED_TRACE(testing::Message() << "costume " << id << " with " << gems
                                        << (byPrice ? " by price" : " by window"));
        // A new game for each case, so a costume bought in one is not already owned in the next.
        Shop s;
        s.SetGems(gems);
        s.Open();
        long clicks = s.sounds.Sounding("butonClick"), buys = s.sounds.Sounding("buy");
        // Taken after the entrance animations and before the tap, so a refusal can be checked
        // against every window and not just the one tapped.
        std::vector<WindowLook> before = Looks(s);
        if (byPrice)
            ASSERT_TRUE(s.TapPrice(id));
        else
            s.TapWindow(id);
        EXPECT_EQ(s.Costumes().IsCostumeAvailable(id), bought);
        EXPECT_EQ(s.sounds.Sounding("butonClick") - clicks, 0) << "neither a purchase nor a refusal clicks";
        if (bought) {
            // Zero holds for all the purchases in the table because each gives exactly the price.
            EXPECT_EQ(s.Gems(), 0);
            EXPECT_EQ(s.Worn(), id) << "worn from the next run on";
            EXPECT_EQ(s.sounds.Sounding("buy") - buys, 1);
            EXPECT_EQ(s.ShownGems(), "0");
        } else {
            EXPECT_EQ(s.Gems(), gems);
            EXPECT_EQ(s.Worn(), 1) << "a costume not owned is never worn";
            EXPECT_EQ(s.sounds.Sounding("buy") - buys, 0);
            EXPECT_EQ(Looks(s), before);
        }
    }
}

TEST(Shop, AfterAPurchaseTheNewCostumeIsGreenAndThePreviousOneBlue) {
    Shop s;
    // Ownership and the worn costume are set up separately: buying through the manager is followed
    // by an explicit choice, while a purchase in the shop also puts the costume on.
    s.Costumes().BuyCostume(4);
    s.Costumes().SetPlayerCostumeType(flonkit::CostumeType::NinjaTurtle);
    s.SetGems(1000);
    s.Open();
    ASSERT_TRUE(s.TapPrice(17));
    // Costume 17 is in the dearer group, so 1000 - 500 leaves 500.
    EXPECT_EQ(s.Gems(), 500);
    EXPECT_FALSE(s.Shows(17, "QuestionBackground"));
    EXPECT_FALSE(s.Shows(17, "CharButton"));
    EXPECT_EQ(s.Background(17), kGreen);
    EXPECT_TRUE(s.Shows(17, "Check"));
    // Both were owned before the purchase, so both must now be blue, without a check mark and
    // without a price.
    for (int id : {1, 4}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(s.Background(id), kBlue);
        EXPECT_FALSE(s.Shows(id, "Check"));
        EXPECT_FALSE(s.Shows(id, "CharButton")) << "owned, worn or not: no price";
    }
}

TEST(Shop, AnOwnedWindowWearsItsCostumeAndNeverSellsIt) {
    Shop s;
    s.Costumes().BuyCostume(8);
    // Enough for any costume, so a purchase made by mistake would go through and show in the
    // balance.
    s.SetGems(5000);
    s.Open();
    EXPECT_FALSE(s.TapPrice(8)) << "an owned costume shows no price";
    long clicks = s.sounds.Sounding("butonClick"), buys = s.sounds.Sounding("buy");
    s.TapWindow(8);
    EXPECT_EQ(s.Worn(), 8);
    EXPECT_EQ(s.Gems(), 5000);
    EXPECT_EQ(s.sounds.Sounding("butonClick") - clicks, 1);
    EXPECT_EQ(s.sounds.Sounding("buy") - buys, 0);
    EXPECT_EQ(s.Background(8), kGreen);
    EXPECT_EQ(s.Background(1), kBlue);

    // Even reached directly, the purchase of an owned costume is refused whatever the balance.
    buys = s.sounds.Sounding("buy");
    // The window offers no price to tap, so the handler is called directly. This shows that the
    // refusal is in the handler too, and does not rest on the hidden button.
    s.Canvas().BuyChar_Click(8);
    EXPECT_EQ(s.Gems(), 5000);
    EXPECT_EQ(s.sounds.Sounding("buy") - buys, 0);
}

TEST(Shop, ChoosingTheWornCostumeAgainClicksAndChangesNothing) {
    Shop s;
    s.Open();
    std::vector<WindowLook> before = Looks(s);
    long clicks = s.sounds.Sounding("butonClick");
    s.TapWindow(1);
    EXPECT_EQ(s.sounds.Sounding("butonClick") - clicks, 1);
    EXPECT_EQ(s.Worn(), 1);
    EXPECT_EQ(Looks(s), before);
    EXPECT_FALSE(s.Shows(1, "CharButton")) << "the first costume never shows a price";
    EXPECT_FALSE(s.Shows(1, "QuestionBackground"));
}

// Two games run one after the other on the same data directory. The first buys costume 3 for 250
// of its 300 gems, so the second must find 50 gems and the costume worn.
TEST(Shop, APurchaseSurvivesARestart) {
    testing_support::TempDir dir("flonkit-shop");
    engine::SimulationConfig config;
    config.dataDir = dir.path;
    {
        // The block ends the first game, after its shutdown, before the second opens the same
        // directory, so what the second knows can come only from storage.
        Shop s(config);
        s.SetGems(300);
        s.Open();
        ASSERT_TRUE(s.TapPrice(3));
        s.g.sim.Shutdown();
    }
    Shop s(config);
    EXPECT_EQ(s.Gems(), 50);
    EXPECT_EQ(s.Worn(), 3);
    s.Open();
    EXPECT_EQ(s.ShownGems(), "50");
    EXPECT_FALSE(s.Shows(3, "CharButton"));
    EXPECT_EQ(s.Background(3), kGreen);
    EXPECT_EQ(s.Background(1), kBlue);
}

TEST(Shop, TheWheelAndADragScrollThePanel) {
    Shop s;
    s.Open();
    EXPECT_FLOAT_EQ(s.ContentTop(), 0) << "opens at the top";
    s.Wheel(-3);
    float scrolled = s.ContentTop();
    EXPECT_GT(scrolled, 0) << "the wheel towards the player brings the lower windows up";
    // Far more notches than the three turned down, so the grid must stop at its edge and not run
    // past it.
    s.Wheel(100);
    EXPECT_FLOAT_EQ(s.ContentTop(), 0) << "and back, no further than the top";
    // A drag from the middle of the panel upwards moves the grid with the finger, and buys nothing.
    engine::Vector2 at = CentreOf(s.g.sim, s.Panel());
    // The balance covers any costume, so a drag taken for a tap would show as gems spent.
    s.SetGems(10000);
    s.g.sim.PressPointer(at);
    // Ten moves of 20 pixels, a frame apart, make a drag of 200, so the panel sees a movement and
    // not a jump.
    for (int i = 1; i <= 10; ++i) {
        s.g.Engine().GetInput().MovePointer(at + engine::Vector2{0, 20.0f * i});
        s.g.sim.Step(1);
    }
    s.g.sim.ReleasePointer(at + engine::Vector2{0, 200});
    s.g.sim.Step(1);
    s.g.Engine().GetInput().MovePointer(at);
    // Half of the 200 the finger travelled is enough here; the check is for a grid that follows,
    // not for an exact distance.
    EXPECT_GT(s.ContentTop(), 100);
    EXPECT_EQ(s.Gems(), 10000);
    // The last row comes fully into view, and the scroll bar's handle reaches the bottom of its track.
    s.ScrollTo(21);
    // ScrollTo stops as soon as the window is in view, so a long turn of the wheel takes the grid
    // to its very end before the handle is measured.
    s.Wheel(-100);
    EXPECT_TRUE(s.Shows(21, "CharButton"));
    s.g.sim.Step(1);
    engine::GameObject& bar = *FindOnScreen(s.g.sim, "ShopCanvas", "CharsPanelScroll");
    CentreOf(s.g.sim, bar);  // a fresh layout
    engine::UiBounds track = bar.RequireComponent<engine::UiRect>().PixelRect();
    engine::UiBounds handle = bar.Require("Handle").RequireComponent<engine::UiRect>().PixelRect();
    EXPECT_NEAR(handle.min.y, track.min.y, 1);
    // The first height is the viewport's and the second the whole grid's. A viewport of 600 over a
    // grid of 1800, for example, would need a handle a third as long as its track.
    float shown = s.Panel().RequireComponent<engine::UiRect>().Size().y;
    float whole = s.Panel().Require("Panel").RequireComponent<engine::UiRect>().Size().y;
    EXPECT_NEAR(handle.Size().y / track.Size().y, shown / whole, 0.01) << "as long as the part of the grid in view";
}

TEST(Shop, CloseClicksFadesAndSwitchesOffASecondLater) {
    Shop s;
    s.Open();
    long clicks = s.sounds.Sounding("butonClick");
    EXPECT_TRUE(testing_support::Press(s.g.sim, "ShopCanvas", "CloseButton"));
    // The result is not checked: the second press may or may not reach the button, but it must not
    // add a click.
    testing_support::Press(s.g.sim, "ShopCanvas", "CloseButton");
    EXPECT_EQ(s.sounds.Sounding("butonClick") - clicks, 1) << "a closing shop does nothing for a second click";
    // The close takes one second, and 1.1 s leaves a little over for whole frames.
    s.g.Seconds(1.1);
    EXPECT_FALSE(s.Canvas().Object().ActiveSelf());
    EXPECT_EQ(s.Canvas().darkPanelFade->alphaTarget, 0);
}
