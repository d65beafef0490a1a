/*
 * Pins down when scene objects and their components get their callbacks, and what cloning, lookup,
 * reparenting and destruction do. Recorder components append entries such as "a:awake" to a
 * journal that the test owns, which is compared before and after the simulation is stepped.
 * Outside a build, creation and activation call back at once, while start, update and destruction
 * wait for a frame, so the place of each Step between the checks matters.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "support/Recorder.h"

using testing_support::Journal;
using testing_support::Recorder;

namespace {

// Keeps the journal's order. Searching backwards from position 0 can match only at the very start,
// so "child:" does not pick up entries that merely contain it.
std::vector<std::string> Only(const Journal& j, const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& e : j)
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

// Compares whole entries, not prefixes.
int Count(const Journal& j, const std::string& entry) { return static_cast<int>(std::count(j.begin(), j.end(), entry)); }

}  // namespace

TEST(Lifecycle, CreationComesBeforeStartAndStartBeforeTheFirstFrame) {
    engine::Simulation sim(testing_support::FastConfig());
    Journal j;
    auto& scene = sim.GetScene();
    auto& a = scene.CreateObject("a");
    a.AddComponent<Recorder>(&j);
    EXPECT_EQ(j, (Journal{"a:awake", "a:enable"})) << "an object made at run time is awake at once";
    sim.Step(2);  // 0.02 s: the second frame holds the first physics step
    // The first frame gives start and update, the second fixed and then update: physics steps come
    // before the frame's update.
    EXPECT_EQ(j, (Journal{"a:awake", "a:enable", "a:start", "a:update", "a:fixed", "a:update"}));
}

TEST(Lifecycle, ABuildWakesItsObjectsOnlyWhenItEnds) {
    engine::Simulation sim(testing_support::FastConfig());
    Journal j;
    auto& scene = sim.GetScene();
    // Until EndBuild, new components stay asleep, so a whole tree can be put together before its
    // callbacks run.
    scene.BeginBuild();
    auto& a = scene.CreateObject("a");
    auto& r = a.AddComponent<Recorder>(&j);
    scene.CreateObject("b", &a).AddComponent<Recorder>(&j);
    EXPECT_TRUE(j.empty());
    (void)r;
    scene.EndBuild();
    // The parent comes first, and each object gets both awake and enable before the next one
    // wakes.
    EXPECT_EQ(j, (Journal{"a:awake", "a:enable", "b:awake", "b:enable"}));
}

TEST(Lifecycle, InactiveObjectsReceiveNothingUntilActivated) {
    engine::Simulation sim(testing_support::FastConfig());
    Journal j;
    auto& scene = sim.GetScene();
    scene.BeginBuild();
    auto& parent = scene.CreateObject("parent");
    auto& child = scene.CreateObject("child", &parent);
    child.AddComponent<Recorder>(&j);
    // Switched off while the build is still open, so EndBuild has no live child to wake.
    parent.SetActive(false);
    scene.EndBuild();
    sim.Step(10);
    // Going to the background is tried as well, since the pause callback must not reach an
    // inactive object either.
    sim.SendToBackground();
    sim.Step(1);
    EXPECT_TRUE(j.empty()) << j.front();
    // The child's own flag is still on; it is inactive only because of its parent.
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_TRUE(child.ActiveSelf());

    // The first activation delivers the awake that the build held back. Start is not part of it
    // and waits for the next frame.
    parent.SetActive(true);
    EXPECT_EQ(j, (Journal{"child:awake", "child:enable"}));
    sim.Step(1);
    EXPECT_EQ(j.at(2), "child:start");
    parent.SetActive(false);
    EXPECT_EQ(j.back(), "child:disable");
    std::size_t before = j.size();
    sim.Step(5);
    EXPECT_EQ(j.size(), before);
}

TEST(Lifecycle, ClonesGetTheirCreationCallbackAtCloneTime) {
    engine::Simulation sim(testing_support::FastConfig());
    Journal j;
    auto& scene = sim.GetScene();
    auto& tmpl = scene.CreateTemplate("tile");
    // The second argument replaces the object's name in the entries: this object is called "tile"
    // but writes "root:".
    tmpl.AddComponent<Recorder>(&j, "root");
    scene.CreateChild(tmpl, "hoop").AddComponent<Recorder>(&j, "hoop");
    sim.Step(3);
    EXPECT_TRUE(j.empty()) << "a template is never alive";

    auto& parent = scene.CreateObject("tiles");
    // The callbacks come inside this call, before any Step, and for the root before its child.
    auto& clone = scene.Instantiate(tmpl, {-10, 14.8f, 0}, engine::Quaternion::Identity(), &parent);
    EXPECT_EQ(j, (Journal{"root:awake", "root:enable", "hoop:awake", "hoop:enable"}));
    EXPECT_EQ(clone.Name(), "tile");
    EXPECT_EQ(clone.Parent(), &parent);
    ASSERT_NE(clone.FindChild("hoop"), nullptr);
    EXPECT_NE(clone.FindChild("hoop")->GetComponent<Recorder>(), tmpl.FindChild("hoop")->GetComponent<Recorder>());
    // The hoop has no offset of its own, so the height given for the root shows up in the child.
    EXPECT_FLOAT_EQ(clone.FindChild("hoop")->GetTransform().Position().y, 14.8f);
    sim.Step(1);
    // Counts the one entry, because the frame also adds others to the journal.
    EXPECT_EQ(Count(j, "root:start"), 1);
    EXPECT_EQ(Count(j, "hoop:start"), 1);
}

namespace {
// Points at a child of its own template; a copy must point at the copy's child.
class Pointer final : public engine::Behaviour {
public:
    engine::GameObject* target = nullptr;
    engine::GameObject* outside = nullptr;
    // Both pointers go through the map, which swaps an object of the cloned tree for its copy and
    // gives back any other unchanged. A reference field added here needs the same, or the clone
    // would go on pointing into the template.
    void RemapReferences(const engine::CloneMap& map) override { target = map.Remap(target); outside = map.Remap(outside); }
};
}  // namespace

TEST(Lifecycle, ClonesPointAtTheirOwnChildrenAndKeepOutsideReferences) {
    engine::Simulation sim(testing_support::FastConfig());
    auto& scene = sim.GetScene();
    auto& elsewhere = scene.CreateObject("elsewhere");
    auto& tmpl = scene.CreateTemplate("ball");
    auto& eyes = scene.CreateChild(tmpl, "eyes");
    auto& p = tmpl.AddComponent<Pointer>();
    p.target = &eyes;
    p.outside = &elsewhere;
    auto& clone = scene.Instantiate(tmpl);
    auto* cp = clone.GetComponent<Pointer>();
    ASSERT_NE(cp, nullptr);
    // Compared with the clone's own child, so a pointer still aimed at the template's "eyes"
    // fails.
    EXPECT_EQ(cp->target, clone.FindChild("eyes"));
    EXPECT_EQ(cp->outside, &elsewhere);
}

TEST(Lifecycle, DestroyWaitsForTheEndOfTheFrameAndTakesTheSubtree) {
    engine::Simulation sim(testing_support::FastConfig());
    Journal j;
    auto& scene = sim.GetScene();
    auto& root = scene.CreateObject("root");
    root.AddComponent<Recorder>(&j);
    auto& child = scene.CreateObject("child", &root);
    child.AddComponent<Recorder>(&j);
    // Watches the child without keeping it alive, and turns false once the child is gone. A plain
    // reference could not be tested after that.
    engine::Weak<engine::GameObject> weakChild(child);
    sim.Step(1);
    // Drops the creation and first-frame entries, so what follows comes from the doomed frame.
    j.clear();
    scene.Destroy(root);
    EXPECT_TRUE(weakChild) << "still there until the frame ends";
    sim.Step(1);
    EXPECT_FALSE(weakChild);
    EXPECT_EQ(scene.Find("root"), nullptr);
    auto childCalls = Only(j, "child:");
    // Must stop the test if it fails: the size is unsigned, and subtracting 3 from a smaller one
    // would wrap round to a huge index.
    ASSERT_GE(childCalls.size(), 3u);
    EXPECT_EQ(childCalls[childCalls.size() - 3], "child:update") << "the doomed object still had its frame";
    EXPECT_EQ(childCalls[childCalls.size() - 2], "child:disable");
    EXPECT_EQ(childCalls.back(), "child:destroy");
    // Further frames must add nothing, for the root or for the child.
    std::size_t before = j.size();
    sim.Step(3);
    EXPECT_EQ(j.size(), before);
}

TEST(Lifecycle, ADelayedDestroyCountsGameTime) {
    engine::Simulation sim(testing_support::FastConfig());
    auto& scene = sim.GetScene();
    auto& o = scene.CreateObject("gem");
    engine::Weak<engine::GameObject> weak(o);
    scene.Destroy(o, 0.5f);
    sim.GetEngine().GetTime().SetTimeScale(0);
    // With the scale at zero these 2 s add nothing to the delay. Afterwards 0.45 s is still short
    // of 0.5, and another 0.1 s makes 0.55.
    sim.RunFor(2.0);
    EXPECT_TRUE(weak) << "no game time passed";
    sim.GetEngine().GetTime().SetTimeScale(1);
    sim.RunFor(0.45);
    EXPECT_TRUE(weak);
    sim.RunFor(0.1);
    EXPECT_FALSE(weak);
}

TEST(Lifecycle, FindsByNamePathTagAndComponent) {
    engine::Simulation sim(testing_support::FastConfig());
    Journal j;
    auto& scene = sim.GetScene();
    auto& window = scene.CreateObject("UIP_Window");
    auto& gifts = scene.CreateObject("Gifts", &window);
    auto& light = scene.CreateObject("PFX_StageLight", &gifts);
    light.AddComponent<Recorder>(&j);
    light.SetTag("Player");
    // A path searched from an object starts with its child's name; searched from the scene, it
    // starts with the root's own name.
    EXPECT_EQ(window.Find("Gifts/PFX_StageLight"), &light);
    EXPECT_EQ(scene.Find("UIP_Window/Gifts/PFX_StageLight"), &light);
    EXPECT_EQ(window.Find("Gifts/Nothing"), nullptr);
    // Find answers a missing path with null, Require with an exception.
    EXPECT_THROW(window.Require("Gifts/Nothing"), engine::SceneError);
    EXPECT_EQ(scene.FindWithTag("Player"), &light);
    EXPECT_EQ(window.GetComponentInChildren<Recorder>(), light.GetComponent<Recorder>());
    // The search upwards begins at the object itself, so it finds the light's own component.
    EXPECT_EQ(light.GetComponentInParent<Recorder>(), light.GetComponent<Recorder>());
    EXPECT_EQ(window.GetComponent<Recorder>(), nullptr);
    // Switches off the light's parent, not the light: the searches go by activity in the
    // hierarchy. Passing true below includes inactive objects.
    gifts.SetActive(false);
    EXPECT_EQ(scene.FindWithTag("Player"), nullptr) << "inactive objects are not found by tag";
    EXPECT_EQ(window.GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_NE(window.GetComponentInChildren<Recorder>(true), nullptr);
}

TEST(Lifecycle, ReparentingKeepsTheWorldPose) {
    engine::Simulation sim(testing_support::FastConfig());
    auto& scene = sim.GetScene();
    auto& a = scene.CreateObject("a");
    a.GetTransform().SetPosition({10, 0, 0});
    a.GetTransform().SetRotation(engine::Quaternion::Euler(0, 0, 90));
    auto& b = scene.CreateObject("b");
    b.GetTransform().SetPosition({10, 5, 0});
    // In world terms b is (0, 5, 0) away from a. Undoing a's 90 degree turn about z makes that (5,
    // 0, 0) in a's own axes, which becomes the local position while the world position stays.
    b.GetTransform().SetParent(&a.GetTransform());
    engine::Vector3 p = b.GetTransform().Position();
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 5, 1e-5);
    EXPECT_NEAR(b.GetTransform().LocalPosition().x, 5, 1e-5) << "a's +x axis points up after turning 90 degrees about z";
    a.GetTransform().SetPosition({0, 0, 0});
    // The local offset is kept when a moves to the origin, so b follows it from (10, 5, 0) to (0,
    // 5, 0).
    EXPECT_NEAR(b.GetTransform().Position().y, 5, 1e-5);
    EXPECT_NEAR(b.GetTransform().Position().x, 0, 1e-5);
}

TEST(Lifecycle, ApplicationPauseReachesLiveBehavioursAndFlushesTheStore) {
    engine::Simulation sim(testing_support::FastConfig());
    Journal j;
    sim.GetScene().CreateObject("a").AddComponent<Recorder>(&j);
    // Leaves a write pending, so that the later check can tell whether going to the background
    // flushed it.
    sim.Store().SetInt("k", 3);
    sim.SendToBackground();
    // The pause is checked after a frame has run, as is the resume below.
    sim.Step(1);
    EXPECT_FALSE(sim.Store().HasPending());
    sim.BringToForeground();
    sim.Step(1);
    // The prefix "a:p" picks out the pause entry, and comparing the whole list also shows that it
    // came just once.
    EXPECT_EQ(Only(j, "a:p"), (Journal{"a:pause"}));
    EXPECT_EQ(Count(j, "a:resume"), 1);
}
