/*
 * Checks costume prices, ownership and dressing, then the ball's eyes, taps and first appearance.
 * A look has two halves: the parts switched on in the ball's Costume, and the texture on materials
 * held by the costume manager. Those materials outlast a single ball, so a shock's charred look
 * stays until the next ball is dressed. The tap tests drive the ball by its playerStatus, which
 * decides whether a tap makes it jump.
 */
#include <gtest/gtest.h>

#include "game/course/GemManager.h"
#include "game/player/Costume.h"
#include "game/player/CostumeManager.h"
#include "support/HeadlessGame.h"

using flonkit::CostumeType;
using testing_support::HeadlessGame;

namespace {

// Parts() yields pointers to the costume's own object pointers, hence the double dereference.
// Names come out in the order of Parts(), and the expected lists must follow it.
std::vector<std::string> ShownParts(flonkit::Costume& c) {
    std::vector<std::string> out;
    for (engine::GameObject** part : c.Parts())
        if ((*part)->ActiveSelf()) out.push_back((*part)->Name());
    return out;
}

}  // namespace

TEST(Costumes, PricesAndOwnership) {
    HeadlessGame g;
    auto& cm = *g.Game().costumeManager;
    struct Case {
        int id, price;
    };
    // The price steps up between 12 and 13, so both sides of that border are covered; 40 lies
    // beyond the ids checked for ownership below.
    for (auto c : {Case{2, 250}, Case{12, 250}, Case{13, 500}, Case{21, 500}, Case{40, 500}}) {
        EXPECT_EQ(flonkit::CostumeManager::GetCostumePrice(c.id), c.price) << c.id;
    }
    EXPECT_EQ(cm.PlayerCostumeType(), CostumeType::Basketball);
    EXPECT_TRUE(cm.IsCostumeAvailable(1));
    for (int id = 2; id <= 21; ++id) EXPECT_FALSE(cm.IsCostumeAvailable(id)) << id;
    g.Game().gemManager->SetGemCount(300);
    cm.BuyCostume(5);
    // Buying a costume already owned must change nothing.
    cm.BuyCostume(5);
    EXPECT_TRUE(cm.IsCostumeAvailable(5));
    EXPECT_EQ(g.Game().gemManager->GemCount(), 300) << "buying takes no gems by itself";
    // Ownership is stored as the text "True"; a missing key would read as an empty string and
    // fail. Costume 1 is available without any stored key.
    EXPECT_EQ(g.sim.Store().GetText("charCostumeStatus5").value_or(""), "True");
    EXPECT_FALSE(g.sim.Store().Has("charCostumeStatus1"));
}

TEST(Costumes, DressingShowsOnlyTheWornLooksParts) {
    HeadlessGame g;
    auto& cm = *g.Game().costumeManager;
    // Chosen before the run starts, so the new ball comes dressed as the cow with no call to
    // DressPlayer.
    cm.SetPlayerCostumeType(CostumeType::Cow);
    g.StartRun();
    auto& costume = g.Ball()->Object().RequireComponent<flonkit::Costume>();
    EXPECT_EQ(ShownParts(costume), (std::vector<std::string>{"cowBurun", "cowEars", "cowHorn"}));
    EXPECT_EQ(cm.charMat->MainTexture(), cm.cowTex);
    cm.SetPlayerCostumeType(CostumeType::Giraffe);
    // The ball already exists this time, so it is dressed again by hand; the cow's parts must go
    // off as the giraffe's come on.
    cm.DressPlayer(costume);
    EXPECT_EQ(ShownParts(costume), (std::vector<std::string>{"giraffeBurun", "giraffeEar", "giraffeHorn"}));
    EXPECT_EQ(cm.charMat->MainTexture(), cm.giraffeTex);
}

TEST(Costumes, AShockCharsBodyAndEyesUntilTheNextBall) {
    HeadlessGame g;
    auto& cm = *g.Game().costumeManager;
    cm.SetPlayerCostumeType(CostumeType::Panda);
    g.StartRun();
    g.Game().GameOver();
    EXPECT_EQ(cm.charMat->MainTexture(), cm.electroshockTex);
    EXPECT_EQ(cm.eyesMat->MainTexture(), cm.electroshockTex);
    // The shock takes off the panda's parts as well as changing the two textures.
    EXPECT_TRUE(ShownParts(g.Ball()->Object().RequireComponent<flonkit::Costume>()).empty());
    // Waits until the old run has been cleared away, so StartRun brings a new ball.
    g.Seconds(1.1);
    g.StartRun();
    EXPECT_EQ(cm.charMat->MainTexture(), cm.pandaTex);
    EXPECT_EQ(cm.eyesMat->MainTexture(), cm.eyesOpenTex);
}

TEST(Costumes, AnUnknownStoredCostumeLeavesTheBodyAsItWas) {
    HeadlessGame g;
    auto& cm = *g.Game().costumeManager;
    // Written straight to the store, as a value saved earlier would be found, because CostumeType
    // names no such look.
    g.sim.Store().SetInt("playerCostume", 99);
    // Taken before the run starts, since that is when dressing would replace it.
    auto before = cm.charMat->MainTexture();
    g.StartRun();
    EXPECT_EQ(cm.charMat->MainTexture(), before);
    EXPECT_TRUE(ShownParts(g.Ball()->Object().RequireComponent<flonkit::Costume>()).empty());
}

TEST(Ball, BlinksAtEveryJump) {
    HeadlessGame g;
    auto& cm = *g.Game().costumeManager;
    g.StartRun();
    g.Tap();
    g.sim.Step(2);
    // Closed eyes are made by giving the eye material the body's texture, so the eyes blend into
    // the skin.
    EXPECT_EQ(cm.eyesMat->MainTexture(), cm.charMat->MainTexture()) << "eyes closed";
    g.Seconds(0.2);
    EXPECT_EQ(cm.eyesMat->MainTexture(), cm.eyesOpenTex);
}

TEST(Ball, IgnoresEarlyTapsTopTapsAndTapsWhilePaused) {
    struct Case {
        const char* what;
        double waitFirst;
        float heightFraction;
        bool paused;
        bool jumps;
    };
    // Each refused tap differs from the good one in a single condition. The waits of 0.6 and 0.8 s
    // lie on either side of the moment from which taps count.
    for (auto c : {Case{"too early", 0.6, 0.5f, false, false}, Case{"top of the screen", 0.8, 0.9f, false, false},
                   Case{"paused", 0.8, 0.5f, true, false}, Case{"a good tap", 0.8, 0.5f, false, true}}) {
        SCOPED_TRACE(c.what);
        HeadlessGame g;
        g.Game().StartGame(0);
        g.sim.Step(1);
        g.Seconds(c.waitFirst);
        if (c.paused) g.Game().PauseToggle();
        // Heights are measured from the bottom of a screen 960 high: 0.5 gives 480, in the middle,
        // and 0.9 gives 864, near the top.
        g.sim.Tap({270, 960 * c.heightFraction});
        g.sim.Step(3);
        EXPECT_EQ(g.Ball()->playerStatus == flonkit::PlayerStatus::Jumping, c.jumps);
    }
}

TEST(Ball, ARestingBallJumpsOnceThenWaitsForAPass) {
    HeadlessGame g;
    g.StartRun();
    g.Tap();
    g.sim.Step(2);
    // Puts the ball in the state of resting on a rim without having to land it there.
    g.Ball()->playerStatus = flonkit::PlayerStatus::Hooping;
    g.Tap();
    g.sim.Step(2);
    EXPECT_EQ(g.Ball()->playerStatus, flonkit::PlayerStatus::ReservedJump);
    // Gravity can only lower this speed, so a lower value after the next tap proves that no new
    // jump was given.
    float vy = g.Ball()->rb->Velocity().y;
    g.Tap();
    g.sim.Step(2);
    EXPECT_LT(g.Ball()->rb->Velocity().y, vy) << "the second tap did not jump";
    // A pass ends the wait: it adds the point and turns ReservedJump back into Jumping.
    g.Ball()->ScorePlayer();
    EXPECT_EQ(g.Ball()->playerStatus, flonkit::PlayerStatus::Jumping);
    EXPECT_EQ(g.Game().Score(), 1);
}

TEST(Ball, AppearsAfterAFifthOfASecond) {
    HeadlessGame g;
    g.Game().StartGame(0);
    g.sim.Step(1);
    ASSERT_NE(g.Ball(), nullptr);
    // The ball exists from the first step but is hidden; the checks near 0.15 and 0.25 s enclose
    // the 0.2 s at which it appears.
    EXPECT_FALSE(g.Ball()->isPlayerVisible);
    g.Seconds(0.15);
    EXPECT_FALSE(g.Ball()->isPlayerVisible);
    g.Seconds(0.1);
    EXPECT_TRUE(g.Ball()->isPlayerVisible);
}
