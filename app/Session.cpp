#include "app/Session.h"

#include <bit>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>

#include "app/Bot.h"
#include "app/EngineDemo.h"
#include "app/Replay.h"
#include "app/RunStarter.h"
#include "engine/audio/Audio.h"
#include "engine/backends/audio/SdlAudioDevice.h"
#include "engine/backends/gl/GlBackend.h"
#include "engine/backends/sdl/Window.h"
#include "engine/core/Simulation.h"
#include "engine/log/Log.h"
#include "engine/render/FramePacer.h"
#include "engine/render/ImageIO.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "game/core/GameManager.h"
#include "game/course/GemManager.h"
#include "game/scene/GameScene.h"

namespace flonkit {
namespace {

volatile std::sig_atomic_t gStopRequested = 0;
void RequestStop(int) { gStopRequested = 1; }

std::string FloatBits(float f) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", std::bit_cast<std::uint32_t>(f));
    return buf;
}

// Notes every input the engine receives in a frame, for a recording.
void NoteInput(engine::Engine& engine, std::int64_t frame, Recording& out) {
    const engine::Input& in = engine.GetInput();
    using K = engine::InputEvent::Kind;
    if (auto pause = engine.PendingPause()) out.events.push_back({frame, {*pause ? K::Pause : K::Resume, {}}});
    if (in.PointerDown()) out.events.push_back({frame, {K::PointerDown, in.PointerPosition()}});
    if (in.PointerUp()) out.events.push_back({frame, {K::PointerUp, in.PointerPosition()}});
    if (in.BackPressed()) out.events.push_back({frame, {K::Back, {}}});
}

}  // namespace

int RunSession(const SessionOptions& o, SessionSummary* summary) {
    auto launch = std::chrono::steady_clock::now();
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    Recording replay;
    bool replaying = !o.replay.empty();
    if (replaying) {
        int line = 0;
        if (LoadRecording(o.replay, replay, &line) != ReplayError::None) {
            std::fprintf(stderr, "flonkit: %s is not a readable recording (line %d)\n", o.replay.string().c_str(), line);
            return 2;
        }
    }

    // The window comes first: the renderer's GL objects live in its context.
    std::unique_ptr<engine::Window> window;
    if (!o.headless) {
        engine::WindowConfig wc;
        wc.title = GameManager::GAME_NAME;
        wc.launchTime = launch;
        // On software GL two rasterizer threads hold 120 fps for the game's scene; the engine
        // demo's textured floor and translucent panel under its whole width need a third.
        wc.softwareRasterThreads = o.engineDemo ? 3 : 2;
        window = std::make_unique<engine::Window>(wc);
        if (!window->IsOpen()) {
            engine::Log().warn("no window ({}); running headless", window->ErrorText());
            window.reset();
        }
    }

    engine::SimulationConfig config;
    std::uint64_t defaultSeed =
        window ? static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) : 1;
    config.seed = replaying ? replay.seed : o.seed.value_or(defaultSeed);
    if (replaying) config.frameSeconds = replay.frameSeconds;
    // A replay starts from the recorded settings, in memory, and leaves the player's own alone.
    if (!replaying) config.dataDir = o.dataDir;
    config.systemClock = window != nullptr && !replaying;

    std::unique_ptr<engine::Simulation> sim;
    try {
        sim = std::make_unique<engine::Simulation>(config);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "flonkit: %s\n", e.what());
        return 1;
    }
    engine::Engine& engine = sim->GetEngine();
    if (sim->StoreOpenStatus() == engine::StoreStatus::RecoveredFromCorruption)
        engine::Log().warn("the settings were damaged and have been set aside; starting with defaults");
    if (replaying) {
        for (const auto& [key, value] : replay.settings) {
            if (auto* i = std::get_if<std::int32_t>(&value)) sim->Store().SetInt(key, *i);
            if (auto* f = std::get_if<float>(&value)) sim->Store().SetFloat(key, *f);
            if (auto* t = std::get_if<std::string>(&value)) sim->Store().SetText(key, *t);
        }
    }

    if (window) {
        auto& renderer = engine.AddSystem<engine::Renderer>(engine, std::make_unique<engine::GlBackend>());
        engine.AddSystem<engine::AudioSystem>(engine, std::make_unique<engine::SdlAudioDevice>(),
                                              engine::AudioSystemConfig{.openInBackground = true});
        renderer.AddOverlayProvider(&engine.SystemOf<engine::UiSystem>());
    }

    // Nobody sees a headless frame: skip putting it together.
    if (!window) engine.SystemOf<engine::Renderer>().SetCollectUnshownFrames(false);

    Recording recording;
    recording.seed = config.seed;
    recording.frameSeconds = config.frameSeconds;
    recording.settings = sim->Store().Snapshot();
    bool recordingOn = !o.record.empty();

    RunStarter* runs = nullptr;
    if (o.engineDemo) {
        BuildEngineDemo(engine);
    } else {
        BuildGameScene(engine);
        runs = &engine.GetScene().CreateObject("RunStarter").AddComponent<RunStarter>();
        runs->runsWanted = o.autoplay ? o.runs : 0;
        runs->onRunEnded = [&](int index, const RunResult& r) {
            std::printf("run %d: score %d, gems %d, %.1f s\n", index, r.score, r.gems, r.seconds);
            std::fflush(stdout);
        };
    }

    if (replaying) {
        for (const auto& e : replay.events) sim->Schedule(e.frame, e.event);
    }
    Bot bot(config.seed);
    sim->beforeFrame = [&](std::int64_t frame) {
        if (recordingOn) NoteInput(engine, frame, recording);
    };

    engine::FramePacer pacer;
    auto wallStart = std::chrono::steady_clock::now();
    auto last = wallStart;
    bool first = true;
    bool screenshotTaken = false;
    // How steady the window's frames came: gaps of more than one and a half frame intervals.
    long long lateFrames = 0;
    float longestGap = 0;
    std::int64_t longestAt = 0;
    while (!gStopRequested && !engine.QuitRequested()) {
        if (o.quitAfter > 0 && engine.GetTime().GameTime() >= o.quitAfter) break;
        if (runs && o.autoplay && o.runs > 0 && static_cast<int>(runs->results.size()) >= o.runs) break;
        if (replaying && sim->FrameCount() >= replay.frames) break;
        if (window && !window->PollEvents(engine)) break;

        float seconds = config.frameSeconds;
        if (replaying) {
            seconds = replay.FrameLength(sim->FrameCount() + 1);
        } else if (window) {
            auto now = std::chrono::steady_clock::now();
            seconds = first ? 1.0f / static_cast<float>(std::max(1, engine.TargetFrameRate()))
                            : std::chrono::duration<float>(now - last).count();
            last = now;
            // (the gap before the second frame is the first frame's own making: not counted)
            if (sim->FrameCount() >= 2 && engine.TargetFrameRate() > 0 && !engine.ApplicationPaused()) {
                if (seconds > longestGap) longestAt = sim->FrameCount() + 1;
                longestGap = std::max(longestGap, seconds);
                if (seconds > 1.5f / static_cast<float>(engine.TargetFrameRate())) ++lateFrames;
            }
        }
        first = false;
        if (o.autoplay && !replaying && bot.WantsTap(engine)) sim->Tap(Bot::TapPosition(engine));
        if (recordingOn && window) recording.frameLengths.push_back(seconds);
        sim->StepFrame(seconds);

        if (!screenshotTaken && o.screenshotAt >= 0 && engine.GetTime().GameTime() >= o.screenshotAt) {
            screenshotTaken = true;
            engine::Image shot = engine.SystemOf<engine::Renderer>().CaptureScreen();
            if (!engine::WritePng(shot, o.screenshot)) engine::Log().warn("could not write {}", o.screenshot.string());
        }
        if (window) {
            // Without vertical sync the frame is presented when it is due rather than as soon as
            // it is drawn: the GL finishes it meanwhile, so a frame whose drawing runs long does
            // not make the one after it late.
            window->ApplyVSync(engine.VSyncCount());
            pacer.SetTargetFrameRate(engine.VSyncCount() > 0 ? 0 : engine.TargetFrameRate());
            window->Flush();
            pacer.Wait();
            window->Present();
        }
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (window && !replaying)
        engine::Log().info("window: {} frames, {} late (over 1.5 frame intervals), longest gap {:.1f} ms before frame {}",
                           sim->FrameCount(), lateFrames, longestGap * 1000, longestAt);

    if (recordingOn) {
        recording.frames = sim->FrameCount();
        if (SaveRecording(recording, o.record) != ReplayError::None)
            std::fprintf(stderr, "flonkit: could not write the recording %s\n", o.record.string().c_str());
    }
    if (runs) {
        GameManager& game = *GameManager::Current;
        std::vector<int> scores;
        double sum = 0;
        int best = 0;
        for (auto& r : runs->results) {
            scores.push_back(r.score);
            sum += r.score;
            best = std::max(best, r.score);
        }
        std::sort(scores.begin(), scores.end());
        double median = scores.empty() ? 0
                        : scores.size() % 2 ? scores[scores.size() / 2]
                                            : 0.5 * (scores[scores.size() / 2 - 1] + scores[scores.size() / 2]);
        engine::Vector3 ball = runs->lastBallPosition;
        if (summary) {
            summary->runs = static_cast<int>(runs->results.size());
            summary->medianScore = median;
            summary->maxScore = best;
            summary->score = static_cast<int>(game.Score());
            summary->gems = game.gemManager->GemCount();
            summary->ballX = ball.x;
            summary->ballY = ball.y;
            summary->frames = sim->FrameCount();
            summary->simSeconds = engine.GetTime().GameTime();
            summary->stateHash = sim->StateHash();
        }
        std::printf(
            "{\"runs\":%zu,\"median_score\":%g,\"mean_score\":%g,\"max_score\":%d,\"frames\":%lld,\"sim_seconds\":%.3f,"
            "\"wall_seconds\":%.3f,\"score\":%d,\"gems\":%d,\"ball\":[\"%s\",\"%s\"],\"state\":\"%016llx\"}\n",
            runs->results.size(), median, scores.empty() ? 0.0 : sum / static_cast<double>(scores.size()), best,
            static_cast<long long>(sim->FrameCount()), engine.GetTime().GameTime(), wall, static_cast<int>(game.Score()),
            game.gemManager->GemCount(), FloatBits(ball.x).c_str(), FloatBits(ball.y).c_str(),
            static_cast<unsigned long long>(sim->StateHash()));
    } else {
        std::printf("flonkit: %lld frames, %.2f s of game time\n", static_cast<long long>(sim->FrameCount()),
                    engine.GetTime().GameTime());
    }
    sim.reset();  // flushes the settings before the window goes
    return 0;
}

}  // namespace flonkit
