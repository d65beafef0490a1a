#include "game/scene/GameScene.h"

#include <functional>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "game/art/Art.h"
#include "game/core/CameraManager.h"
#include "game/core/DataManager.h"
#include "game/core/GameManager.h"
#include "game/course/ColorChanger.h"
#include "game/course/GemManager.h"
#include "game/course/GroundManager.h"
#include "game/course/HSVColorChanger.h"
#include "game/course/ParticleManager.h"
#include "game/course/Tile.h"
#include "game/course/Water.h"
#include "game/player/Costume.h"
#include "game/player/CostumeManager.h"
#include "game/player/PlayerManager.h"
#include "game/scene/SceneHelpers.h"
#include "game/scene/ScreensScene.h"
#include "game/screens/Tutorial.h"
#include "game/services/AdmobManager.h"
#include "game/services/AndroidStatsManager.h"
#include "game/services/IOSStatsManager.h"
#include "game/services/RateManager.h"
#include "game/services/SoundManager.h"
#include "game/services/StatsManager.h"
#include "platform/games/ScriptedGames.h"
#include "platform/popups/ScriptedPopups.h"
#include "platform/url/ScriptedUrlOpener.h"
#include "platform/net/ScriptedNetworkTime.h"
#include "platform/ads/ScriptedAds.h"
#include "game/services/NotificationManager.h"
#include "platform/notifications/ScriptedNotifications.h"
#include "platform/share/ScriptedShare.h"
#include "platform/net/ScriptedHttp.h"

namespace flonkit {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

GameObject& Child(engine::Scene& scene, GameObject& parent, std::string name, Vector3 local = {}) {
    GameObject& o = scene.CreateObject(std::move(name), &parent);
    o.GetTransform().SetLocalPosition(local);
    return o;
}

// The water planes: a 6-unit grid across the picture's width, and a skirt at each side that
// reaches the side edges of a window about twice as wide as high.
constexpr float kWaterWidth = 120;
constexpr int kWaterCellsX = 20;
constexpr float kWaterSkirt = 120;

engine::MeshRenderer& Draw(GameObject& o, engine::MeshRef mesh, engine::MaterialRef material) {
    return o.AddComponent<engine::MeshRenderer>(std::move(mesh), std::move(material));
}

engine::ParticleSystem& Burst(GameObject& o, int count, Color color, float speed, float size, float life) {
    auto& p = o.AddComponent<engine::ParticleSystem>();
    p.playOnAwake = false;
    p.looping = false;
    p.burstCount = count;
    p.emissionRate = 0;
    p.duration = life;
    p.startColor = color;
    p.startSpeed = {speed * 0.5f, speed};
    p.startSize = {size * 0.6f, size};
    p.startLifetime = {life * 0.6f, life};
    return p;
}

// The leaf turns itself about its own z and sways about x from lying upright: its shapes are
// made standing in the x-y plane, facing -z, so that the sway lays them flat on the water.
engine::MeshRef Standing(engine::MeshRef mesh) {
    Quaternion turn = Quaternion::Euler(-90, 0, 0);
    for (auto& p : mesh->positions) p = turn * p;
    for (auto& n : mesh->normals) n = turn * n;
    mesh->Changed();
    return mesh;
}

// A texture painted when first drawn; with a window, painting starts now on a worker so that
// the first frame finds it ready. Headless runs never draw, and never paint it.
engine::TextureRef Painted(engine::Scene& scene, std::function<engine::Image()> paint, std::string name) {
    auto texture = std::make_shared<engine::Texture>(std::move(paint), std::move(name));
    if (scene.GetEngine().SystemOf<engine::Renderer>().Presents()) texture->PaintInBackground();
    return texture;
}

// A manager: an object under "Managers" named after its class, holding that class.
template <class T>
T& AddManager(engine::Scene& scene, GameObject& managers, const char* name) {
    return Child(scene, managers, name).AddComponent<T>();
}


// The hoop: a horizontal rim the ball drops through, two volumes inside it that see the pass.
GameObject& AddHoop(engine::Scene& scene, GameObject& tile) {
    GameObject& hoop = Child(scene, tile, "hoop");
    auto rim = engine::MakeMaterial(engine::ShaderKind::Lit, Color::White(), "rim");
    Draw(hoop, art::HoopMesh(scene::kRimRadius, scene::kRimTube), rim);
    for (float side : {-1.0f, 1.0f}) {
        auto& edge = hoop.AddComponent<engine::SphereCollider>(scene::kRimTube);
        edge.SetCenter({side * scene::kRimRadius, 0, 0});
        edge.SetFriction(0);  // a ball on the rim slides off rather than sticking there
    }
    hoop.AddComponent<Tile>();
    auto net = engine::MakeMaterial(engine::ShaderKind::Transparent, Color::White(), "net");
    net->SetMainTexture(Painted(scene, art::NetTexture, "net"));
    Draw(Child(scene, hoop, "Net"), art::HoopNetMesh(scene::kRimRadius), net);
    // Inside the ring, one volume just above its plane and one just below.
    float inner = 2 * (scene::kRimRadius - scene::kRimTube) - 0.2f;
    for (auto [name, y] : {std::pair{"ScoreTrigger1", 0.3f}, std::pair{"ScoreTrigger2", -0.3f}}) {
        GameObject& t = Child(scene, hoop, name, {0, y, 0});
        t.AddComponent<engine::BoxCollider>(Vector3{inner, 0.5f, 1}).SetIsTrigger(true);
        t.AddComponent<ScoreTrigger>();
    }
    GameObject& path = Child(scene, hoop, "MovementLine");
    auto& line = path.AddComponent<engine::LineRenderer>();
    line.SetSharedMaterial(engine::MakeMaterial(engine::ShaderKind::Transparent, Color{1, 1, 1, 0.35f}, "path"));
    return hoop;
}

// The laser: a beam from the water up to its end piece at the laser height.
GameObject& AddLaser(engine::Scene& scene, GameObject& tile) {
    GameObject& laser = Child(scene, tile, "Laser", {scene::kLaserOffset, 0, 0});
    GameObject& beam = Child(scene, laser, "laser");
    auto& beamLine = beam.AddComponent<engine::LineRenderer>();
    beamLine.useWorldSpace = false;
    beamLine.points = {{0, 0, 0}, {0, -GroundManager::kLaserHeight, 0}};
    beamLine.SetWidth(0.35f, 0.35f);
    auto glow = engine::MakeMaterial(engine::ShaderKind::Additive, Color::White(), "laser");
    glow->SetColor("_TintColor", Color{1, 0.15f, 0.2f, 1});
    glow->SetMainTexture(Painted(scene, art::LaserTexture, "laser"));
    beamLine.SetSharedMaterial(glow);
    Draw(Child(scene, laser, "CubeEnd"), art::CubeEndMesh(0.35f),
         engine::MakeMaterial(engine::ShaderKind::Unlit, Color{1, 0.35f, 0.4f, 1}, "cubeEnd"));
    GameObject& death = Child(scene, laser, "DeathTrigger", {0, -GroundManager::kLaserHeight / 2, 0});
    death.AddComponent<engine::BoxCollider>(Vector3{0.25f, GroundManager::kLaserHeight, 1}).SetIsTrigger(true);
    death.AddComponent<DeathTrigger>();
    return laser;
}

// The tapping hand over a leaf, drawn in the world facing the camera while the ball waits for
// its first tap. Switched off here: the track switches on the first tile's (GroundManager).
void AddTutorialHand(engine::Scene& scene, GameObject& lily) {
    GameObject& quad = Child(scene, lily, "TutorialQuad", {0, 2.3f, 0});
    auto& sprite = quad.AddComponent<engine::SpriteRenderer>();
    sprite.size = {2.6f, 2.6f};
    auto& hand = quad.AddComponent<Tutorial>();
    hand.sprite1 = Painted(scene, [] { return art::HandImage(0, 128); }, "leafHand.up");
    hand.sprite2 = Painted(scene, [] { return art::HandImage(1, 128); }, "leafHand.down");
    quad.SetActive(false);
}

// A lily leaf with its flower floating between the tiles.
GameObject& AddLily(engine::Scene& scene, GameObject& tile) {
    GameObject& lily = Child(scene, tile, "WaterLily", {3.2f, 0, 1.5f});
    lily.AddComponent<StickToWater>(0.0f);
    lily.AddComponent<engine::BoxCollider>(Vector3{1.6f, 0.8f, 1.6f}).SetIsTrigger(true);
    GameObject& sway = Child(scene, lily, "WaterLilyObject");
    GameObject& leaf = Child(scene, sway, "WaterLily");
    auto leafMat = engine::MakeMaterial(engine::ShaderKind::Lit, Color::White(), "leaf");
    leafMat->SetMainTexture(Painted(scene, art::LeafTexture, "leaf"));
    // The leaves float across the picture's bottom edge: below it they carry on whole.
    Draw(leaf, Standing(art::LilyLeafMesh(0.9f)), leafMat).inBars = engine::InBars::AboveAndBelow;
    auto flowerMat = engine::MakeMaterial(engine::ShaderKind::Lit, Color::White());
    Draw(Child(scene, leaf, "Flower"), Standing(art::FlowerMesh()), flowerMat).inBars = engine::InBars::AboveAndBelow;
    Burst(Child(scene, leaf, "PFX_ItemCollect"), 14, Color{1, 0.7f, 0.9f, 1}, 3, 0.25f, 0.7f);
    AddTutorialHand(scene, lily);
    lily.AddComponent<Leaf>();
    return lily;
}

// A bubble with spikes, rising slowly from the water during a run.
GameObject& AddBubble(engine::Scene& scene, GameObject& tile) {
    GameObject& bubble = Child(scene, tile, "Bubble", {-6.5f, 0, 0});
    bubble.AddComponent<StickToWater>(-0.6f);
    auto& body = bubble.AddComponent<engine::Rigidbody>();
    body.SetUseGravity(false);
    body.SetMass(1000);
    body.SetFreezeRotation(true);
    bubble.AddComponent<engine::SphereCollider>(0.5f);
    auto bubbleMat = engine::MakeMaterial(engine::ShaderKind::TransparentLit, Color{0.8f, 0.95f, 1, 0.45f}, "bubble");
    Draw(bubble, art::BubbleMesh(0.5f), bubbleMat);
    GameObject& spikes = Child(scene, bubble, "Spikes");
    spikes.SetTag("spike");
    Draw(spikes, art::BubbleSpikesMesh(0.5f), engine::MakeMaterial(engine::ShaderKind::Lit, Color{0.35f, 0.35f, 0.4f, 1}));
    spikes.AddComponent<engine::SphereCollider>(0.8f).SetIsTrigger(true);
    spikes.AddComponent<DeathTrigger>();
    GameObject& text = Child(scene, bubble, "QuestionText", {0, 0, 0.55f});
    auto& q = text.AddComponent<engine::TextMesh>("?");
    q.size = 0.5f;
    q.color = Color{1, 1, 1, 1};
    GameObject& shadow = Child(scene, bubble, "QuestionTextShadow", {0.03f, -0.03f, 0.54f});
    auto& qs = shadow.AddComponent<engine::TextMesh>("?");
    qs.size = 0.5f;
    qs.color = Color{0, 0, 0, 0.5f};
    auto& manager = bubble.AddComponent<BubbleManager>();
    manager.questionTextObject = &text;
    manager.questionTextShadowObject = &shadow;
    return bubble;
}

}  // namespace

engine::GameObject& MakeTileTemplate(engine::Scene& scene) {
    GameObject& root = scene.CreateTemplate("GroundTile");
    AddHoop(scene, root);
    AddLaser(scene, root);
    AddLily(scene, root);
    AddBubble(scene, root);
    return root;
}

engine::GameObject& MakeGemTemplate(engine::Scene& scene) {
    GameObject& gem = scene.CreateTemplate("Gem");
    auto& body = gem.AddComponent<engine::Rigidbody>();
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
    gem.AddComponent<engine::SphereCollider>(0.12f).SetIsTrigger(true);
    Draw(gem, art::GemMesh(0.16f), engine::MakeMaterial(engine::ShaderKind::Lit, Color{0.3f, 0.85f, 1, 1}, "gem"));
    auto& g = gem.AddComponent<Gem>();
    GameObject& sparkle = Child(scene, gem, "IdleSparkle");
    auto& idle = sparkle.AddComponent<engine::ParticleSystem>();
    idle.looping = true;
    idle.playOnAwake = true;
    idle.burstCount = 0;
    idle.emissionRate = 4;
    idle.duration = 1;
    idle.startSpeed = {0.05f, 0.2f};
    idle.startSize = {0.15f, 0.3f};
    idle.startLifetime = {0.5f, 0.9f};
    idle.maxParticles = 8;
    auto sparkleMat = engine::MakeMaterial(engine::ShaderKind::Additive, Color{0.8f, 1, 1, 1}, "sparkle");
    sparkleMat->SetMainTexture(Painted(scene, art::GemSparkleTexture, "sparkle"));
    idle.material = sparkleMat;
    g.idleParticle = &idle;
    g.collectedParticle = &Burst(Child(scene, gem, "CollectBurst"), 24, Color{0.5f, 0.95f, 1, 1}, 5, 0.3f, 0.6f);
    return gem;
}

engine::GameObject& MakeBallTemplate(engine::Scene& scene, CostumeManager& costumes) {
    GameObject& ball = scene.CreateTemplate("Ball");
    ball.SetTag("Player");
    auto& body = ball.AddComponent<engine::Rigidbody>();
    body.SetMass(scene::kBallMass);
    body.SetIsKinematic(true);  // hangs at its spawn point until the first tap
    body.SetUseGravity(false);
    body.SetFreezeRotation(true);
    body.SetSleepingAllowed(false);  // a ball at rest on a rim still slides off it
    ball.AddComponent<engine::SphereCollider>(scene::kBallRadius);
    ball.AddComponent<engine::Interpolate>();
    Draw(Child(scene, ball, "bodyBall"), art::BallMesh(), costumes.charMat);
    Draw(Child(scene, ball, "eyes"), art::EyesMesh(), costumes.eyesMat);
    Draw(Child(scene, ball, "kaşes"), art::EyebrowsMesh(),
         engine::MakeMaterial(engine::ShaderKind::Lit, Color{0.12f, 0.08f, 0.06f, 1}, "eyebrows"));
    GameObject& parts = Child(scene, ball, "Costumes");
    auto& costume = ball.AddComponent<Costume>();
    auto partMat = engine::MakeMaterial(engine::ShaderKind::Lit, Color::White(), "faceParts");
    auto fields = costume.Parts();
    auto names = art::FacePartNames();
    for (std::size_t i = 0; i < names.size() && i < fields.size(); ++i) {
        GameObject& part = Child(scene, parts, std::string(names[i]));
        Draw(part, art::FacePartMesh(names[i]), partMat);
        part.SetActive(false);
        *fields[i] = &part;
    }
    ball.AddComponent<PlayerManager>();
    return ball;
}

std::string AndroidStorePage(const GameConfig& config) {
    std::string page = config.store.androidPage.empty() ? "https://play.google.com/store/apps/details?id={id}"
                                                        : config.store.androidPage;
    for (auto at = page.find("{id}"); at != std::string::npos; at = page.find("{id}", at))
        page.replace(at, 4, config.gameIdentifier);
    return page;
}

GameManager& BuildGameScene(engine::Engine& engine, const GameConfig& config) {
    engine::Scene& scene = engine.GetScene();
    engine.SystemOf<engine::PhysicsWorld>().SetGravity({0, scene::kGravity, 0});
    // Services the application did not install: ones that never answer by themselves.
    if (!engine.GetSystem<platform::Popups>()) engine.AddSystem<platform::ScriptedPopups>(engine);
    if (!engine.GetSystem<platform::UrlOpener>()) engine.AddSystem<platform::ScriptedUrlOpener>(engine);
    if (!engine.GetSystem<platform::Ads>()) engine.AddSystem<platform::ScriptedAds>(engine);
    if (!engine.GetSystem<platform::GamesService>()) engine.AddSystem<platform::ScriptedGames>(engine);
    if (!engine.GetSystem<platform::NativeShare>()) engine.AddSystem<platform::ScriptedShare>(engine);
    if (!engine.GetSystem<platform::NetworkTime>()) engine.AddSystem<platform::ScriptedNetworkTime>(engine);
    if (!engine.GetSystem<platform::Http>()) engine.AddSystem<platform::ScriptedHttp>(engine);
    scene.BeginBuild();

    // The managers, each wired into the game manager as it is made.
    GameObject& managers = scene.CreateObject("Managers");
    GameManager& gm = AddManager<GameManager>(scene, managers, "GameManager");
    gm.dataManager = &AddManager<DataManager>(scene, managers, "DataManager");
    if (!config.catalogueServer.empty())
        gm.dataManager->API_URL = config.catalogueServer + std::string(DataManager::kCataloguePath);
    gm.soundManager = &AddManager<SoundManager>(scene, managers, "SoundManager");
    gm.groundManager = &AddManager<GroundManager>(scene, managers, "GroundManager");
    gm.waterManager = &AddManager<WaterManager>(scene, managers, "WaterManager");
    gm.costumeManager = &AddManager<CostumeManager>(scene, managers, "CostumeManager");
    gm.gemManager = &AddManager<GemManager>(scene, managers, "GemManager");
    gm.colorChanger = &AddManager<ColorChanger>(scene, managers, "ColorChanger");
    gm.hsvColorChanger = &AddManager<HSVColorChanger>(scene, managers, "HSVColorChanger");
    AddManager<ParticleManager>(scene, managers, "ParticleManager");
    gm.rateManager = &AddManager<RateManager>(scene, managers, "RateManager");
    gm.admobManager = &AddManager<AdmobManager>(scene, managers, "AdmobManager");
    // The build's identifiers.
    gm.GAME_IDENTIFIER = config.gameIdentifier;
    gm.GAME_ANDROID_MARKET_URL = AndroidStorePage(config);
    gm.admobManager->bannerAdUnitId = config.adUnits.banner;
    gm.admobManager->interstitialAdUnitId = config.adUnits.interstitial;
    gm.admobManager->rewardedAdUnitId = config.adUnits.rewarded;
    gm.statsManager = &AddManager<StatsManager>(scene, managers, "StatsManager");
    gm.statsManager->androidStatsManager = &AddManager<AndroidStatsManager>(scene, managers, "AndroidStatsManager");
    gm.statsManager->iosStatsManager = &AddManager<IOSStatsManager>(scene, managers, "IOSStatsManager");
    gm.statsManager->androidStatsManager->UseIdentifiers(config.gamesService);
    if (!engine.GetSystem<platform::Notifications>()) engine.AddSystem<platform::ScriptedNotifications>(engine);
    gm.notificationManager = &AddManager<NotificationManager>(scene, managers, "NotificationManager");

    // Colours of the sky.
    auto colors = art::BackgroundColors();
    ColorChanger& cc = *gm.colorChanger;
    Color* fields[] = {&cc.color1, &cc.color2,  &cc.color3,  &cc.color4,  &cc.color5,  &cc.color6, &cc.color7,
                       &cc.color8, &cc.color9, &cc.color10, &cc.color11, &cc.color12, &cc.color13};
    for (std::size_t i = 0; i < 13; ++i) *fields[i] = colors[i];

    // Sounds, made in code (off the first frame's way when there is a window).
    Child(scene, managers, "SoundLoader").AddComponent<SoundLoader>(gm.soundManager);

    // Costumes: shared body and eye materials, and one skin per look.
    CostumeManager& cm = *gm.costumeManager;
    cm.charMat = engine::MakeMaterial(engine::ShaderKind::Lit, Color::White(), "charMat");
    cm.eyesMat = engine::MakeMaterial(engine::ShaderKind::Lit, Color::White(), "eyesMat");
    engine::TextureRef* skins[] = {&cm.basketballTex, &cm.footballTex, &cm.smileyTex, &cm.ninjaTurtleTex,
                                   &cm.golfballTex,   &cm.ball8Tex,    &cm.militaryTex, &cm.rainbowTex,
                                   &cm.ninjaTex,      &cm.discoballTex, &cm.beachballTex, &cm.earthTex,
                                   &cm.cowTex,        &cm.ladybugTex,  &cm.pandaTex,    &cm.birdTex,
                                   &cm.giraffeTex,    &cm.pigTex,      &cm.duckTex,     &cm.sealionTex,
                                   &cm.electroshockTex};
    // Each skin is painted when first worn, but the shock's, which every touch of a laser puts
    // on the ball: painted ahead with a window, so that the frame of the shock (~9 ms of
    // painting) is not late.
    for (int id = 1; id <= 21; ++id) {
        auto paint = [id] { return art::MakeCostumeTexture(id); };
        std::string name(art::CostumeTextureName(id));
        *skins[id - 1] = id == static_cast<int>(CostumeType::ElectroShock)
                             ? Painted(scene, paint, std::move(name))
                             : std::make_shared<engine::Texture>(paint, std::move(name));
    }
    cm.eyesOpenTex = Painted(scene, [] { return art::EyesOpenTexture(); }, "eyesOpen");
    cm.charMat->SetMainTexture(cm.basketballTex);
    cm.eyesMat->SetMainTexture(cm.eyesOpenTex);

    // Camera and light. The camera looks along -z at the track from (0, 15, 30).
    GameObject& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.GetTransform().SetPosition(
        {GameManager::kCameraHomeX, GameManager::kCameraHomeY, GameManager::kCameraHomeZ});
    cameraObject.GetTransform().SetRotation(Quaternion::Euler(0, 180, 0));
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.fieldOfView = scene::kCameraFieldOfView;
    camera.isMain = true;
    camera.farClip = 400;
    // On a wide window the sky and the water go on beside the picture, a shade darker.
    camera.besideShade = Color{0.05f, 0.1f, 0.2f, 0.15f};
    cameraObject.AddComponent<CameraManager>();
    cameraObject.AddComponent<CameraResizer>();
    cameraObject.AddComponent<engine::Interpolate>();
    gm.mainCamera = &camera;
    GameObject& sun = scene.CreateObject("Sun");
    sun.GetTransform().SetRotation(Quaternion::Euler(50, 200, 0));
    auto& light = sun.AddComponent<engine::DirectionalLight>();
    light.intensity = 1.0f;

    // The water and the death volumes travel with the camera, so they cover the whole course.
    auto follow = [&](const char* name, Vector3 world) -> GameObject& {
        GameObject& o = scene.CreateObject(name, &cameraObject);
        o.GetTransform().SetPosition(world);
        o.GetTransform().SetRotation(Quaternion::Identity());
        return o;
    };
    auto waterMat = engine::MakeMaterial(engine::ShaderKind::Lit, Color{0.27f, 0.57f, 0.86f, 1}, "water");
    WaterManager& wm = *gm.waterManager;
    wm.camera = &camera;
    for (auto [name, z, field] : {std::tuple{"Water1", WaterManager::water1StartZ - 38.0f, &wm.water1},
                                  std::tuple{"Water2", WaterManager::water2StartZ - 38.0f, &wm.water2}}) {
        GameObject& w = follow(name, {0, -0.2f, z + 12});
        engine::MeshRef mesh = art::WaterMesh(kWaterWidth, 76, kWaterCellsX, 12, kWaterSkirt);
        // The water goes on below the picture to the window's bottom edge (and beside it on a
        // wide window), under the sky that the camera's background fills the rest with.
        Draw(w, mesh, waterMat).inBars = engine::InBars::All;
        w.AddComponent<WaveAnimator>(mesh);
        *field = &w;
    }
    GameObject& waterDeath = follow("WaterDeathTrigger", {0, scene::kWaterDeathTop - 5, 0});
    waterDeath.AddComponent<engine::BoxCollider>(Vector3{80, 10, 4}).SetIsTrigger(true);
    waterDeath.AddComponent<DeathTrigger>();
    GameObject& ceiling = follow("CeilingDeathTrigger", {0, scene::kCeilingDeathBottom + 5, 0});
    ceiling.AddComponent<engine::BoxCollider>(Vector3{80, 10, 4}).SetIsTrigger(true);
    ceiling.AddComponent<DeathTrigger>();

    // The track and its templates.
    GameObject& tiles = scene.CreateObject("Tiles");
    gm.groundManager->groundTile1Prefab = &MakeTileTemplate(scene);
    gm.groundManager->tilesObjects = &tiles;
    gm.gemManager->gemPrefab = &MakeGemTemplate(scene);
    cm.playerPrefab = &MakeBallTemplate(scene, cm);

    // The screens over it all.
    ScreenKit kit(engine, gm);
    BuildScreens(kit);

    scene.EndBuild();
    return gm;
}

}  // namespace flonkit
