#include "app/Session.h"

#include <bit>
#include <chrono>
#include <csignal>
#include <ctime>
#include <future>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "app/AudioOut.h"
#include "app/Bot.h"
#include "app/EngineDemo.h"
#include "app/PageState.h"
#include "app/Replay.h"
#include "app/Services.h"
#include "app/SessionClock.h"
#include "app/StateTrace.h"
#include "app/RunLog.h"
#include "app/Tour.h"
#include "engine/audio/Audio.h"
#include "engine/backends/audio/SdlAudioDevice.h"
#include "engine/backends/gl/GlBackend.h"
#include "engine/backends/sdl/SdlClipboard.h"
#include "engine/backends/sdl/Window.h"
#include "engine/core/Simulation.h"
#include "engine/log/Log.h"
#include "engine/render/FramePacer.h"
#include "engine/render/ImageIO.h"
#include "engine/render/Painters.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "game/core/GameManager.h"
#include "game/course/GemManager.h"
#include "game/scene/GameScene.h"
#include "platform/core/Mailbox.h"

namespace flonkit {
namespace {

volatile std::sig_atomic_t gStopRequested = 0;
void RequestStop(int) { gStopRequested = 1; }

std::string FloatBits(float f) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", std::bit_cast<std::uint32_t>(f));
    return buf;
}

// How steady the window's frames came: gaps of more than one and a half frame intervals.
struct FrameSteadiness {
    long long lateFrames = 0;
    float longestGap = 0;
    std::int64_t longestAt = 0;

    // `seconds` is the gap before frame `frame`.
    void Note(float seconds, std::int64_t frame, int targetFrameRate) {
        if (seconds > longestGap) longestAt = frame;
        longestGap = std::max(longestGap, seconds);
        if (seconds > 1.5f / static_cast<float>(targetFrameRate)) ++lateFrames;
    }
};

// Draw calls of the frames drawn in the window, for tools/measure-window.sh.
struct DrawCallTally {
    long long total = 0, overlay = 0, frames = 0;
    int most = 0;
    void Note(const engine::Renderer& renderer) {
        total += renderer.DrawCallCount();
        overlay += static_cast<long long>(renderer.LastFrame().overlayBatches.size());
        ++frames;
        most = std::max(most, renderer.DrawCallCount());
    }
    double Mean(long long sum) const { return frames ? static_cast<double>(sum) / static_cast<double>(frames) : 0; }
};

// Overdraw counted by the GL backend (--overdraw): logged each second of wall time, and over the
// measured stretch at the end.
struct OverdrawTally {
    engine::OverdrawCount second, stretch;
    long long secondFrames = 0, stretchFrames = 0;
    std::chrono::steady_clock::time_point secondFrom = std::chrono::steady_clock::now();

    void Note(const engine::OverdrawCount& frame) {
        second.Add(frame);
        stretch.Add(frame);
        ++secondFrames;
        ++stretchFrames;
        auto now = std::chrono::steady_clock::now();
        if (now - secondFrom < std::chrono::seconds(1)) return;
        Log("this second", second, secondFrames);
        second = {};
        secondFrames = 0;
        secondFrom = now;
    }
    static void Log(const char* when, const engine::OverdrawCount& c, long long frames) {
        if (frames == 0) return;
        engine::Log().info("window: overdraw {} ({} frames): {:.2f} shadings per covered pixel; of the window "
                           "{:.1f} % shaded 0x, {:.1f} % 1x, {:.1f} % 2x, {:.1f} % 3x or more",
                           when, frames, c.PerCoveredPixel(), c.Share(0) * 100, c.Share(1) * 100, c.Share(2) * 100,
                           c.Share(3) * 100);
    }
};

// The stretch of a windowed session its closing figures describe: from the first frame, or from
// a tour's "measure" step, so that a tour which walks to a screen measures that screen alone.
struct MeasuredStretch {
    std::int64_t fromFrame = 0;
    std::chrono::steady_clock::time_point wallFrom = std::chrono::steady_clock::now();
    std::clock_t cpuFrom = std::clock();  // the whole process's, every thread's
};

#if defined(__EMSCRIPTEN__)
// The browser paces the frames with its animation frames: the pacer only keeps the deadlines.
constexpr engine::PacerMode kPacing = engine::PacerMode::KeepTime;
// The browser's sound is made on the page's own thread (SDL's Web Audio output reads the
// context there), so the device opens there too, once the first frame is shown (making the
// page's first audio context takes some 40 ms); natively a thread of its own opens it while
// the first frames run.
constexpr bool kOpenSoundAside = false;
// The page's files are the page thread's own (IDBFS): another thread's file calls wait for that
// thread to run them, and SQLite opening a kept store there while the page thread waits for
// the engine never finished. The engine starts on the page's thread, before the window (see Open).
constexpr bool kStartAside = false;
#else
constexpr engine::PacerMode kPacing = engine::PacerMode::Sleep;
constexpr bool kOpenSoundAside = true;
constexpr bool kStartAside = true;
#endif

}  // namespace

// One session from the command line's options to its summary line, in the order it runs.
class Session::Impl {
public:
    explicit Impl(SessionOptions options)
        : o_(std::move(options)), launch_(std::chrono::steady_clock::now()), replaying_(!o_.replay.empty()) {}

    bool Start() {
        exitCode_ = Open();
        if (exitCode_ != 0) return false;
        wallStart_ = std::chrono::steady_clock::now();
        lastFrameAt_ = wallStart_;
        measured_ = {};
        return true;
    }

    // One pass of the loop: the window's events, then a frame unless the window is away.
    // A pass after the session was told to stop does nothing, so a host loop that calls once
    // more before it stops calling runs no extra frame.
    bool Step() {
        if (ShouldStop()) return false;
        engine::Engine& engine = sim_->GetEngine();
        if (window_ && !window_->PollEvents(engine, Away() && kPacing == engine::PacerMode::Sleep ? kAwayWaitMs : 0)) {
            windowClosed_ = true;
            return false;
        }
        if (Away()) {
            NoteAway();
            return !ShouldStop();
        }
        NoteBack();
        RunFrame();
        return !ShouldStop();
    }

    int Finish(SessionSummary* summary) {
        wallSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
        LogFrameSteadiness();
        FinishScreenshots();
        FinishRecording();
        FinishAudioOut();
        FinishStateTrace();
        PrintSummary(summary);
        CheckReplayEnd();
        CheckTourEnd();
        SaveProgress();
        sim_.reset();  // before the window goes
        return exitCode_;
    }

    int ExitCode() const { return exitCode_; }

    engine::Engine* GetEngine() { return sim_ ? &sim_->GetEngine() : nullptr; }
    std::uint64_t SettingsFlushes() { return sim_ ? sim_->Store().Stats().flushes : 0; }

    void GoToBackground() {
        if (!sim_ || ShouldStop() || sim_->GetEngine().ApplicationPaused()) return;
        sim_->GetEngine().SetApplicationPaused(true);
        Step();
    }

private:
    // Everything before the first frame; the exit code of a session that cannot run, else 0.
    int Open() {
        std::signal(SIGINT, RequestStop);
        std::signal(SIGTERM, RequestStop);
        if (!LoadReplay()) return 2;
        if (!LoadTour()) return 2;
        if (!OpenRecording()) return 1;
        if (!OpenAudioOut()) return 1;
        if (!OpenStateTrace()) return 1;
        // The window comes first: the renderer's GL objects live in its context. Once its display
        // has answered, the engine and its settings store start on a thread of their own while
        // the window and its GL are made (a first launch creates the store's file meanwhile);
        // without a display no session starts. In the browser, where both are made on the page's
        // thread, the engine starts first: the page's first GL context waits on the browser's GPU
        // process, and made after the engine it took less of the first frame (the page's first
        // frame 296 to 279 ms at a first visit, 507 to 423 ms in a browser just started).
        // Each step is logged at the debug level, for the page's and the window's start-up figures.
        std::future<bool> started;
        if (!kStartAside && !StartSimulation()) return 1;
        if (!kStartAside) engine::Log().debug("session: the engine and its store are started");
        if (!OpenWindow(started)) return 1;  // (a started engine's thread is waited for on the way out)
        engine::Log().debug("session: the window is open");
        if (kStartAside && !(started.valid() ? started.get() : StartSimulation())) return 1;
        AddBackends();
        AddServices();
        engine::Log().debug("session: the backends and services are added");
        if (!StartRecording()) return 1;
        StartReplayedAnswers();
        BuildScene();
        engine::Log().debug("session: the scene is built");
        return 0;
    }

    // Reads the recording to play back; false (with a message) when it cannot be played.
    bool LoadReplay() {
        if (!replaying_) return true;
        int line = 0;
        if (ReplayError e = LoadRecording(o_.replay, replay_, &line); e != ReplayError::None) {
            // (a file refused before its first line is read has no line to name)
            std::string where = line > 0 ? " (line " + std::to_string(line) + ")" : "";
            std::fprintf(stderr, "flonkit: %s is not a readable recording: %s%s\n", o_.replay.string().c_str(),
                         Describe(e), where.c_str());
            return false;
        }
        if (!replay_.end)
            std::fprintf(stderr,
                         "flonkit: warning: %s is incomplete: it has no end state (the session that made it was "
                         "killed, or it is older), so its %lld frames replay with nothing to check them against\n",
                         o_.replay.string().c_str(), static_cast<long long>(replay_.Frames()));
        return true;
    }

    // Creates the recording's file before anything runs, so a path that cannot be written is
    // known at once rather than after the whole session.
    bool OpenRecording() {
        if (o_.record.empty()) return true;
        writer_ = std::make_unique<RecordingWriter>();
        std::string why;
        if (writer_->Open(o_.record, &why) != ReplayError::None) {
            std::fprintf(stderr, "flonkit: cannot record to %s: %s\n", o_.record.string().c_str(), why.c_str());
            return false;
        }
        return true;
    }

    // The sound's file, like the recording's, is created before anything runs.
    bool OpenAudioOut() {
        if (o_.audioOut.empty()) return true;
        audioOut_ = std::make_unique<AudioOut>();
        std::string why;
        if (audioOut_->Open(o_.audioOut, &why)) return true;
        std::fprintf(stderr, "flonkit: cannot write the sound to %s: %s\n", o_.audioOut.string().c_str(), why.c_str());
        return false;
    }

    bool OpenStateTrace() {
        if (o_.stateTrace.empty()) return true;
        stateTrace_ = std::make_unique<StateTrace>();
        std::string why;
        if (stateTrace_->Open(o_.stateTrace, &why)) return true;
        std::fprintf(stderr, "flonkit: cannot write the state trace to %s: %s\n", o_.stateTrace.string().c_str(),
                     why.c_str());
        return false;
    }

    void FinishStateTrace() {
        if (!stateTrace_ || stateTrace_->Close()) return;
        std::fprintf(stderr, "flonkit: the state trace %s could not be written to its end\n",
                     o_.stateTrace.string().c_str());
        exitCode_ = 1;
    }

    void FinishAudioOut() {
        if (!audioOut_) return;
        std::string why;
        if (audioOut_->Finish(&why)) return;
        std::fprintf(stderr, "flonkit: could not write the sound to %s (%s); what was written is in %s\n",
                     o_.audioOut.string().c_str(), why.c_str(), PartialPath(o_.audioOut).string().c_str());
        exitCode_ = 1;
    }

    // False (with a message) when a window was wanted and cannot be had: a game nobody sees is
    // not run in its place.
    bool OpenWindow(std::future<bool>& started) {
        if (o_.headless) return true;
        engine::WindowConfig wc;
        wc.title = GameManager::GAME_NAME;
        wc.launchTime = launch_;
        wc.width = o_.windowWidth;
        wc.height = o_.windowHeight;
        if (o_.gles) wc.gles = true;  // (the browser has nothing else)
        // On software GL two rasterizer threads hold 120 fps for the game's scene; the engine
        // demo's textured floor and translucent panel under its whole width need a third.
        wc.softwareRasterThreads = o_.engineDemo ? 3 : 2;
        if (o_.overdraw) wc.stencilBits = 8;
        if (kStartAside)
            wc.onDisplayAnswered = [&] { started = std::async(std::launch::async, [this] { return StartSimulation(); }); };
        window_ = std::make_unique<engine::Window>(wc);
        if (window_->IsOpen()) return true;
        if (window_->Error() == engine::WindowError::NoDisplay)
            std::fprintf(stderr, "flonkit: there is no display to open a window on (%s).\n",
                         window_->ErrorText().c_str());
        else
            std::fprintf(stderr, "flonkit: cannot open a window (%s).\n", window_->ErrorText().c_str());
        std::fprintf(stderr, "To play without a window, run with --headless (e.g. --headless --autoplay --runs 5).\n");
        return false;
    }

    // The engine with its clock, store and seed; false (with a message) when it cannot start.
    // In a windowed session it runs while the window opens, and touches nothing of the window's.
    bool StartSimulation() {
        const bool windowed = !o_.headless;
        std::uint64_t defaultSeed =
            windowed ? static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) : 1;
        config_.seed = replaying_ ? replay_.seed : o_.seed.value_or(defaultSeed);
        if (replaying_) config_.frameSeconds = replay_.frameSeconds;
        // A replay starts from the recorded settings, in memory, and leaves the player's own alone.
        if (!replaying_) config_.dataDir = o_.dataDir;
        config_.systemClock = windowed && !replaying_;
        config_.clock = &clock_;
        sim_ = std::make_unique<engine::Simulation>(config_);
        if (sim_->StoreOpenStatus() == engine::StoreStatus::Locked) {
            std::fprintf(stderr, "flonkit: another %s is already using %s\n", GameManager::GAME_NAME,
                         config_.dataDir.string().c_str());
            return false;
        }
        StartClock();
        if (sim_->StoreOpenStatus() == engine::StoreStatus::RecoveredFromCorruption)
            engine::Log().warn("the settings were damaged and have been set aside; starting with defaults");
        if (replaying_) ApplyReplaySettings();
        return true;
    }

    // The game reads the calendar clock once a frame; a replay gives it the recorded readings
    // (a recording from before the clock was recorded replays on the headless clock, as it was made).
    void StartClock() {
        clock_.CountFramesWith(sim_->GetEngine().GetTime());
        if (replaying_ && !(replay_.clock.empty() && replay_.zone.empty()))
            clock_.ReplayFrom(replay_.clock, SessionClock::ZoneNamed(replay_.zone));
        else
            clock_.ReadFrom(sim_->SourceClock());
    }

    void ApplyReplaySettings() {
        for (const auto& [key, value] : replay_.settings) {
            if (auto* i = std::get_if<std::int32_t>(&value)) sim_->Store().SetInt(key, *i);
            if (auto* f = std::get_if<float>(&value)) sim_->Store().SetFloat(key, *f);
            if (auto* t = std::get_if<std::string>(&value)) sim_->Store().SetText(key, *t);
        }
    }

    // Drawing and sound for a window; nobody sees a headless frame, so none is put together.
    void AddBackends() {
        engine::Engine& engine = sim_->GetEngine();
        if (window_) {
            auto& renderer = engine.AddSystem<engine::Renderer>(engine, std::make_unique<engine::GlBackend>());
            engine.AddSystem<engine::AudioSystem>(engine, std::make_unique<engine::SdlAudioDevice>(),
                                                  engine::AudioSystemConfig{.openInBackground = kOpenSoundAside,
                                                                            .openAfterFirstFrame = !kOpenSoundAside});
            renderer.AddOverlayProvider(&engine.SystemOf<engine::UiSystem>());
            if (o_.overdraw && !renderer.Backend().SetCountOverdraw(true))
                std::fprintf(stderr, "flonkit: warning: overdraw cannot be counted in this window\n");
            engine.AddSystem<engine::SdlClipboard>();
        } else {
            engine.SystemOf<engine::Renderer>().SetCollectUnshownFrames(false);
            // Headless the frames mix the sound themselves, in step with game time.
            if (audioOut_) engine.AddSystem<engine::AudioSystem>(engine);
        }
        if (audioOut_) audioOut_->Start(engine.SystemOf<engine::AudioSystem>());
    }

    // The services as a player meets them on the desktop, also headless (where nobody sees
    // them but the bot still answers them); a replay keeps the scripted ones the scene assembly
    // installs, and the recorded answers reach the game in their place.
    void AddServices() {
        if (replaying_ || o_.engineDemo) return;
        InstallDesktopServices(sim_->GetEngine(), o_.config, config_.dataDir, config_.systemClock, o_.dataDirChosen);
    }

    // The recording's header: what the session starts from.
    bool StartRecording() {
        if (!writer_) return true;
        Recording header;
        header.seed = config_.seed;
        header.frameSeconds = config_.frameSeconds;
        header.settings = sim_->Store().Snapshot();
        header.zone = SessionClock::ZoneName(sim_->SourceClock());
        header.autoplay = o_.autoplay;
        if (ReplayError e = writer_->WriteHeader(header); e != ReplayError::None) {
            std::fprintf(stderr, "flonkit: cannot record to %s: %s\n", PartialPath(o_.record).string().c_str(),
                         Describe(e));
            return false;
        }
        // Everything else the game is given, as it is given: clock readings and services' answers.
        clock_.NoteReadings([this](const Recording::Reading& r) { writer_->AddReading(r); });
        platform::Mailbox::Of(sim_->GetEngine()).onDelivered = [this](std::int64_t frame, const platform::Answer& a) {
            writer_->AddAnswer({frame, a});
        };
        lastFlush_ = std::chrono::steady_clock::now();
        return true;
    }

    // A replay gives the game the recorded answers in place of what the services say now.
    void StartReplayedAnswers() {
        if (!replaying_) return;
        auto& mailbox = platform::Mailbox::Of(sim_->GetEngine());
        mailbox.StartReplay();
        for (const Recording::Answer& a : replay_.answers) mailbox.Schedule(a.frame, a.answer);
    }

    // The game (or the demo), the run starter, the replay's input and the bot.
    void BuildScene() {
        engine::Engine& engine = sim_->GetEngine();
        if (o_.engineDemo) {
            BuildEngineDemo(engine);
        } else {
            BuildGameScene(engine, o_.config);
            if (o_.hideScreens)
                engine.SystemOf<engine::Renderer>().RemoveOverlayProvider(&engine.SystemOf<engine::UiSystem>());
            runs_ = &engine.GetScene().CreateObject("RunLog").AddComponent<RunLog>();
            runs_->onRunEnded = [](int index, const RunResult& r) {
                std::printf("run %d: score %d, gems %d, %.1f s%s\n", index, r.score, r.gems, r.seconds,
                            r.revives > 0 ? ", revived" : "");
                std::fflush(stdout);
            };
        }
        bot_.emplace(config_.seed);
        sim_->beforeFrame = [this](std::int64_t frame) {
            if (!writer_) return;
            noted_.clear();
            inputNotes_.Note(sim_->GetEngine(), frame, noted_);
            for (const Recording::Event& e : noted_) writer_->AddEvent(e);
        };
    }

    bool LoadTour() {
        if (o_.tour.empty()) return true;
        TourFile file = ReadTour(o_.tour);
        if (!file.error.empty()) {
            std::fprintf(stderr, "flonkit: %s\n", file.error.c_str());
            return false;
        }
        tour_.emplace(std::move(file.steps));
        return true;
    }

    void CheckTourEnd() {
        if (!tour_ || tour_->Failure().empty()) return;
        std::fprintf(stderr, "flonkit: %s\n", tour_->Failure().c_str());
        exitCode_ = kExitTourFailed;
    }

    // The run in progress is the last one the bot was asked to play (--runs N).
    bool LastRun() const {
        return runs_ && o_.runs > 0 && static_cast<int>(runs_->results.size()) + 1 >= o_.runs;
    }
    // The bot is to start another run: none is going on and not all it was asked for are played.
    bool PlayWanted() const {
        return runs_ && !runs_->InRun() && (o_.runs == 0 || static_cast<int>(runs_->results.size()) < o_.runs);
    }

    // The bot plays this session, or played the one replayed.
    bool Autoplay() const { return replaying_ ? replay_.autoplay : o_.autoplay; }

    bool ShouldStop() const {
        engine::Engine& engine = sim_->GetEngine();
        if (gStopRequested || windowClosed_ || engine.QuitRequested()) return true;
        if (o_.quitAfter > 0 && engine.GetTime().GameTime() >= o_.quitAfter) return true;
        if (runs_ && o_.autoplay && o_.runs > 0 && static_cast<int>(runs_->results.size()) >= o_.runs) return true;
        if (replaying_ && sim_->FrameCount() >= replay_.Frames()) return true;
        if (tour_ && tour_->Done()) return true;
        return false;
    }

    void RunFrame() {
        engine::Engine& engine = sim_->GetEngine();
        float seconds = NextFrameLength();
        ScheduleReplayInput();
        if (o_.autoplay && !replaying_) {
            if (auto button = bot_->ServiceButton(engine)) sim_->Tap(*button);
            else if (auto pressed = bot_->ScreenButton(engine, PlayWanted(), LastRun())) sim_->Tap(*pressed);
            else if (bot_->WantsTap(engine)) sim_->Tap(Bot::TapPosition(engine));
        }
        std::optional<std::filesystem::path> shot;
        if (tour_ && !replaying_) {
            Tour::Action step = tour_->BeforeFrame(engine);
            if (step.tap) sim_->Tap(*step.tap);
            if (step.key) sim_->PressKey(*step.key);
            if (step.scroll) {
                sim_->MovePointer(engine.GetInput().ScreenSize() * 0.5f);
                sim_->Scroll(*step.scroll);
            }
            shot = step.shot;
            if (step.measure) StartMeasuring();
        }
        if (writer_) writer_->AddFrames(1, seconds);
        sim_->StepFrame(seconds);
        if (audioOut_) audioOut_->AfterFrame();
        if (stateTrace_) stateTrace_->AfterFrame(*sim_);
        FlushRecordingIfDue();
        TakeScreenshotIfDue();
        if (shot && window_) WriteScreenshot(*shot);
        if (window_) drawCalls_.Note(engine.SystemOf<engine::Renderer>());
        if (window_)
            if (const auto* count = engine.SystemOf<engine::Renderer>().Backend().LastOverdraw())
                overdraw_.Note(*count);
        PresentFrame();
    }

    // The window is hidden or minimised and the game has heard so in a frame: no frame is run
    // or drawn and no game time passes until it comes back; the loop sleeps on the window's
    // events meanwhile, waking a few times a second to notice a request to stop.
    static constexpr int kAwayWaitMs = 250;
    bool Away() const { return window_ && window_->InBackground() && !sim_->GetEngine().PendingPause(); }

    void NoteAway() {
        if (awaySince_) return;
        awaySince_ = std::chrono::steady_clock::now();
        engine::Log().info("window hidden after frame {}: drawing stops until it is back", sim_->FrameCount());
    }

    // The time away is no frame's length: the frame after it counts as one interval, as the
    // first one does.
    void NoteBack() {
        if (!awaySince_) return;
        double away = std::chrono::duration<double>(std::chrono::steady_clock::now() - *awaySince_).count();
        engine::Log().info("window back after {:.1f} s away; frame {} is next", away, sim_->FrameCount() + 1);
        awaySince_.reset();
        firstFrame_ = true;
    }

    // The length of the next frame: the recorded one in a replay, the wall time since the last
    // frame in a window (noted for steadiness), the configured one headless.
    float NextFrameLength() {
        engine::Engine& engine = sim_->GetEngine();
        float seconds = config_.frameSeconds;
        if (replaying_) {
            seconds = replay_.FrameLength(sim_->FrameCount() + 1);
        } else if (window_) {
            auto now = std::chrono::steady_clock::now();
            seconds = firstFrame_ ? 1.0f / static_cast<float>(std::max(1, engine.TargetFrameRate()))
                                  : std::chrono::duration<float>(now - lastFrameAt_).count();
            lastFrameAt_ = now;
            // (the gap before the second frame is the first frame's own making: not counted)
            if (sim_->FrameCount() >= 2 && engine.TargetFrameRate() > 0 && !engine.ApplicationPaused()) {
                long long late = steadiness_.lateFrames;
                steadiness_.Note(seconds, sim_->FrameCount() + 1, engine.TargetFrameRate());
                if (steadiness_.lateFrames > late)
                    engine::Log().debug("window: frame {} late, {:.1f} ms after the one before",
                                        sim_->FrameCount() + 1, seconds * 1000);
            }
            // Within what a recording holds; the game caps a frame's time far below anyway.
            seconds = std::clamp(seconds, kShortestFrame, kLongestFrame);
        }
        firstFrame_ = false;
        return seconds;
    }

    // The recorded input of the next frame, handed over frame by frame.
    void ScheduleReplayInput() {
        if (!replaying_) return;
        std::int64_t next = sim_->FrameCount() + 1;
        for (; replayEvent_ < replay_.events.size() && replay_.events[replayEvent_].frame <= next; ++replayEvent_)
            if (replay_.events[replayEvent_].frame == next) sim_->Schedule(next, replay_.events[replayEvent_].event);
    }

    // At least once a second of wall time, so a killed session leaves nearly all of itself.
    void FlushRecordingIfDue() {
        if (!writer_) return;
        auto now = std::chrono::steady_clock::now();
        if (now - lastFlush_ < std::chrono::seconds(1)) return;
        lastFlush_ = now;
        if (writer_->Flush() != ReplayError::None && !writeFailureNoted_) {
            writeFailureNoted_ = true;
            engine::Log().warn("the recording stopped: {} could not be written", PartialPath(o_.record).string());
        }
    }

    void TakeScreenshotIfDue() {
        if (screenshotTaken_ || o_.screenshotAt < 0) return;
        engine::Engine& engine = sim_->GetEngine();
        if (engine.GetTime().GameTime() < o_.screenshotAt) return;
        screenshotTaken_ = true;
        WriteScreenshot(o_.screenshot);
    }

    // The frame just drawn, read back a frame or two later and written by a painter thread, so
    // that the frame loop neither waits for the GPU nor encodes the PNG; every file is complete
    // once the session has finished (FinishScreenshots).
    void WriteScreenshot(const std::filesystem::path& path) {
        sim_->GetEngine().SystemOf<engine::Renderer>().CaptureScreenLater([this, path](engine::Image shot) {
            screenshotWrites_.push_back(engine::PaintLater([shot = std::move(shot), path]() mutable {
                const engine::Image picture = std::move(shot);  // (let go of once written)
                if (!engine::WritePng(picture, path)) engine::Log().warn("could not write {}", path.string());
                return engine::Image{};
            }));
        });
    }

    // The screenshots still being read back or written, finished (here, if no painter has
    // started one), before the renderer and its painters go.
    void FinishScreenshots() {
        if (!window_) return;
        sim_->GetEngine().SystemOf<engine::Renderer>().FinishCaptures();
        for (auto& write : screenshotWrites_) write->Take();
        screenshotWrites_.clear();
    }

    void PresentFrame() {
        if (!window_) return;
        engine::Engine& engine = sim_->GetEngine();
        // Without vertical sync the frame is presented when it is due rather than as soon as
        // it is drawn: the GL finishes it meanwhile, so a frame whose drawing runs long does
        // not make the one after it late.
        window_->ApplyVSync(engine.VSyncCount());
        pacer_.SetTargetFrameRate(engine.VSyncCount() > 0 ? 0 : engine.TargetFrameRate());
        window_->Flush();
        PrepareAhead();
        pacer_.Wait();
        window_->Present();
    }

    void StartMeasuring() {
        steadiness_ = {};
        drawCalls_ = {};
        overdraw_ = {};
        measured_ = {sim_->FrameCount()};
    }

    // Once the first frame is up, what it did not need (programs, the driver's code for other
    // ways of drawing) is readied a piece a frame, in frames that leave at least half their time.
    void PrepareAhead() {
        if (!preparing_ || window_->FirstPresentMs() < 0) return;
        const double left = pacer_.SecondsLeft();
        const int rate = pacer_.TargetFrameRate();
        if (left >= 0 && rate > 0 && left < 0.5 / rate) return;
        preparing_ = sim_->GetEngine().SystemOf<engine::Renderer>().Backend().PrepareAhead();
    }

    void LogFrameSteadiness() const {
        // (a replay's frames are the recorded ones: what was shaded in them is the same again)
        OverdrawTally::Log(("from frame " + std::to_string(measured_.fromFrame + 1)).c_str(), overdraw_.stretch,
                           overdraw_.stretchFrames);
        if (!window_ || replaying_) return;
        std::int64_t frames = sim_->FrameCount() - measured_.fromFrame;
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - measured_.wallFrom).count();
        double cpu = static_cast<double>(std::clock() - measured_.cpuFrom) / CLOCKS_PER_SEC;
        engine::Log().info("window: {} frames, {} late (over 1.5 frame intervals), longest gap {:.1f} ms before frame {}",
                           frames, steadiness_.lateFrames, steadiness_.longestGap * 1000,
                           steadiness_.longestAt);
        engine::Log().info("window: {:.1f} draw calls per frame on average ({:.1f} of them the 2D overlay's), {} at most",
                           drawCalls_.Mean(drawCalls_.total), drawCalls_.Mean(drawCalls_.overlay), drawCalls_.most);
        engine::Log().info("window: from frame {}, {:.1f} frames per second and {:.2f} CPU cores over {:.1f} s",
                           measured_.fromFrame + 1, wall > 0 ? static_cast<double>(frames) / wall : 0,
                           wall > 0 ? cpu / wall : 0, wall);
    }

    // The figures a recording ends with and a replay is checked against.
    EndState CurrentEnd() const {
        return {sim_->FrameCount(), runs_ ? static_cast<int>(GameManager::Current->Score()) : 0, sim_->StateHash()};
    }

    // The end state goes last; only then does the recording replace what was at its path.
    void FinishRecording() {
        if (!writer_) return;
        bool full = writer_->Full();
        if (writer_->Finish(CurrentEnd()) != ReplayError::None) {
            std::fprintf(stderr, "flonkit: could not write the recording %s; what was written is in %s\n",
                         o_.record.string().c_str(), PartialPath(o_.record).string().c_str());
            exitCode_ = 1;
        } else if (full) {
            std::fprintf(stderr, "flonkit: warning: the recording %s reached the largest a replay reads and stops "
                         "short of the session's end\n", o_.record.string().c_str());
        }
    }

    // A replay that does not reach the recorded end is a different game: say so, and fail.
    void CheckReplayEnd() {
        if (!replaying_ || !replay_.end) return;
        EndState recorded = *replay_.end, replayed = CurrentEnd();
        if (recorded == replayed) return;
        std::fprintf(stderr,
                     "flonkit: the replay of %s ended elsewhere than the recorded session:\n"
                     "  recorded: frames %lld, score %d, state %016llx\n"
                     "  replayed: frames %lld, score %d, state %016llx\n",
                     o_.replay.string().c_str(), static_cast<long long>(recorded.frames), recorded.score,
                     static_cast<unsigned long long>(recorded.stateHash), static_cast<long long>(replayed.frames),
                     replayed.score, static_cast<unsigned long long>(replayed.stateHash));
        exitCode_ = 3;
    }

    // The last save: one that fails after its retries is said plainly, and the session fails.
    void SaveProgress() {
        if (sim_->Shutdown() != engine::FlushStatus::Failed) return;
        const engine::SqliteError& why = sim_->Store().LastFailure();
        std::fprintf(stderr, "flonkit: progress not saved (%s): %s: %s\n", std::string(engine::Describe(why.kind)).c_str(),
                     sim_->Store().File().string().c_str(), why.detail.c_str());
        exitCode_ = 1;
    }

    // The final line: the runs' JSON summary for the game, frames and game time for the demo.
    void PrintSummary(SessionSummary* summary) const {
        engine::Engine& engine = sim_->GetEngine();
        if (!runs_) {
            std::printf("flonkit: %lld frames, %.2f s of game time\n", static_cast<long long>(sim_->FrameCount()),
                        engine.GetTime().GameTime());
            return;
        }
        GameManager& game = *GameManager::Current;
        std::vector<int> scores;
        double sum = 0;
        int best = 0;
        for (auto& r : runs_->results) {
            scores.push_back(r.score);
            sum += r.score;
            best = std::max(best, r.score);
        }
        std::sort(scores.begin(), scores.end());
        double median = scores.empty() ? 0
                        : scores.size() % 2 ? scores[scores.size() / 2]
                                            : 0.5 * (scores[scores.size() / 2 - 1] + scores[scores.size() / 2]);
        engine::Vector3 ball = runs_->lastBallPosition;
        if (summary) {
            summary->runs = static_cast<int>(runs_->results.size());
            summary->medianScore = median;
            summary->maxScore = best;
            summary->score = static_cast<int>(game.Score());
            summary->gems = game.gemManager->GemCount();
            summary->ballX = ball.x;
            summary->ballY = ball.y;
            summary->frames = sim_->FrameCount();
            summary->simSeconds = engine.GetTime().GameTime();
            summary->stateHash = sim_->StateHash();
        }
        std::printf(
            "{\"runs\":%zu,\"median_score\":%g,\"mean_score\":%g,\"max_score\":%d,\"frames\":%lld,\"sim_seconds\":%.3f,"
            "\"wall_seconds\":%.3f,\"score\":%d,\"gems\":%d,\"ball\":[\"%s\",\"%s\"],\"state\":\"%016llx\"}\n",
            runs_->results.size(), median, scores.empty() ? 0.0 : sum / static_cast<double>(scores.size()), best,
            static_cast<long long>(sim_->FrameCount()), engine.GetTime().GameTime(), wallSeconds_,
            static_cast<int>(game.Score()), game.gemManager->GemCount(), FloatBits(ball.x).c_str(),
            FloatBits(ball.y).c_str(), static_cast<unsigned long long>(sim_->StateHash()));
    }

    const SessionOptions o_;  // a copy: the browser's loop outlives the stack that made the session
    std::chrono::steady_clock::time_point launch_;
    bool replaying_;
    int exitCode_ = 0;
    bool windowClosed_ = false;
    Recording replay_;
    std::size_t replayEvent_ = 0;  // the next recorded event to hand over
    std::unique_ptr<RecordingWriter> writer_;
    InputNotes inputNotes_;
    std::vector<Recording::Event> noted_;  // this frame's, reused
    std::chrono::steady_clock::time_point lastFlush_;
    bool writeFailureNoted_ = false;
    std::unique_ptr<AudioOut> audioOut_;
    std::unique_ptr<StateTrace> stateTrace_;
    // Declared before the simulation so that the simulation (and its settings flush) goes first.
    std::unique_ptr<engine::Window> window_;
    engine::SimulationConfig config_;
    SessionClock clock_;  // before the simulation, which reads it to its end
    std::unique_ptr<engine::Simulation> sim_;
    RunLog* runs_ = nullptr;
    std::optional<Tour> tour_;
    std::optional<Bot> bot_;

    engine::FramePacer pacer_{kPacing};
    std::chrono::steady_clock::time_point wallStart_, lastFrameAt_;
    bool firstFrame_ = true;
    bool preparing_ = true;  // the backend has more to ready ahead
    std::optional<std::chrono::steady_clock::time_point> awaySince_;
    bool screenshotTaken_ = false;
    std::vector<std::shared_ptr<engine::PaintJob>> screenshotWrites_;
    FrameSteadiness steadiness_;
    DrawCallTally drawCalls_;
    OverdrawTally overdraw_;
    MeasuredStretch measured_;
    double wallSeconds_ = 0;
};

Session::Session(SessionOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
Session::~Session() = default;
bool Session::Start() { return impl_->Start(); }
bool Session::Step() { return impl_->Step(); }
int Session::Finish(SessionSummary* summary) { return impl_->Finish(summary); }
int Session::ExitCode() const { return impl_->ExitCode(); }
engine::Engine* Session::GetEngine() { return impl_->GetEngine(); }
std::uint64_t Session::SettingsFlushes() const { return impl_->SettingsFlushes(); }
void Session::GoToBackground() { impl_->GoToBackground(); }

namespace {
// The session's own loop, natively, and in the web build for a headless session (under node,
// where nothing paces frames and the caller waits for the summary).
int RunOwnLoop(const SessionOptions& options, SessionSummary* summary) {
    Session session(options);
    if (!session.Start()) return session.ExitCode();
    while (session.Step()) {
    }
    return session.Finish(summary);
}
}  // namespace

#if defined(__EMSCRIPTEN__)
namespace {
// The session the browser's frames step; its page reaches it through the calls below.
Session* gInBrowser = nullptr;
std::uint64_t gFlushesSaved = 0;

// The page keeps the data folder in the browser's storage: after each flush of the settings it
// is told to save the folder (page.js's onSettingsFlushed).
void TellPageIfFlushed(Session& session) {
    std::uint64_t flushes = session.SettingsFlushes();
    if (flushes == gFlushesSaved) return;
    gFlushesSaved = flushes;
    EM_ASM({ if (Module["onSettingsFlushed"]) Module["onSettingsFlushed"](); });
}

// For the page's test, which plays as a person but cannot see the screen: a bot with a steady
// aim looks at the scene after each frame and notes the last frame after which it would tap.
// The test taps through the browser when it notices; its own input still makes every jump.
std::optional<Bot> gAdvisor;
long long gTapAdvisedAfter = -1;

// Called by the browser once an animation frame. After the last step the session finishes
// there and then (the recording's end, the summary, the last save), the page is told to save
// the data folder, and the runtime exits with its code.
void StepInBrowser(void* session) {
    auto* s = static_cast<Session*>(session);
    bool more = s->Step();
    TellPageIfFlushed(*s);
    if (engine::Engine* engine = s->GetEngine(); gAdvisor && engine && more && gAdvisor->WantsTap(*engine))
        gTapAdvisedAfter = engine->GetTime().FrameCount();
    if (more) return;
    emscripten_cancel_main_loop();
    int code = s->Finish();
    gInBrowser = nullptr;
    delete s;
    EM_ASM({ if (Module["onSettingsFlushed"]) Module["onSettingsFlushed"](); });
    emscripten_force_exit(code);
}

// What the page asks of the game, as text for its JavaScript.
std::string gAnswer;
}  // namespace

extern "C" {
// PageState's line (app/PageState.h); "{}" before the game runs.
EMSCRIPTEN_KEEPALIVE const char* flonkit_page_state() {
    engine::Engine* engine = gInBrowser ? gInBrowser->GetEngine() : nullptr;
    gAnswer = engine ? PageState(*engine) : "{}";
    return gAnswer.c_str();
}

// Where a button can be pressed now, "[x,y]" in drawable pixels from the top-left, or "null".
EMSCRIPTEN_KEEPALIVE const char* flonkit_page_place(const char* screen, const char* name) {
    engine::Engine* engine = gInBrowser ? gInBrowser->GetEngine() : nullptr;
    std::optional<engine::Vector2> at = engine ? PagePlace(*engine, screen, name) : std::nullopt;
    gAnswer = at ? "[" + std::to_string(at->x) + "," + std::to_string(at->y) + "]" : "null";
    return gAnswer.c_str();
}

// Taps advised (app/Bot.h) from the next frame on, or no more; the frame after which the last
// tap was advised (-1 for none yet).
EMSCRIPTEN_KEEPALIVE void flonkit_page_advise_taps(int on) {
    if (on && !gAdvisor) gAdvisor.emplace(/*seed=*/1, /*aimError=*/0.0f);
    if (!on) gAdvisor.reset();
}
EMSCRIPTEN_KEEPALIVE double flonkit_page_tap_advised() { return static_cast<double>(gTapAdvisedAfter); }

// The page is out of sight (another tab, the browser minimised, the tab closing).
EMSCRIPTEN_KEEPALIVE void flonkit_page_hidden() {
    if (!gInBrowser) return;
    gInBrowser->GoToBackground();
    TellPageIfFlushed(*gInBrowser);
}
}

int RunSession(const SessionOptions& options, SessionSummary* summary) {
    if (options.headless) return RunOwnLoop(options, summary);
    // The session lives on the heap: handing the loop to the browser unwinds this stack.
    auto* session = new Session(options);
    if (!session->Start()) {
        int code = session->ExitCode();
        delete session;
        return code;
    }
    gInBrowser = session;
    gFlushesSaved = session->SettingsFlushes();
    emscripten_set_main_loop_arg(StepInBrowser, session, 0, /*simulate_infinite_loop=*/1);
    return 0;  // not reached
}
#else
int RunSession(const SessionOptions& options, SessionSummary* summary) { return RunOwnLoop(options, summary); }
#endif

}  // namespace flonkit
