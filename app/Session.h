// One run of the executable: the game (or the engine demo), windowed or headless, played by a
// person or by the bot, optionally recorded or replayed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "game/core/GameConfig.h"

namespace engine {
class Engine;
}

namespace flonkit {

struct SessionOptions {
    bool headless = false;
    bool engineDemo = false;
    bool autoplay = false;
    int runs = 0;           // with autoplay: runs to play before quitting (0: no limit)
    double quitAfter = 0;   // seconds of game time (0: no limit)
    std::optional<std::uint64_t> seed;
    std::filesystem::path dataDir;
    // False when dataDir is the player's default one (no --data-dir): shares then go to the
    // pictures folder; a chosen data folder (tests, tools) keeps them in its `shared/`.
    bool dataDirChosen = true;
    std::filesystem::path record;  // write a recording here
    std::filesystem::path replay;  // play this recording back
    std::filesystem::path screenshot;  // with screenshotAt: a PNG of the window at that game time
    double screenshotAt = -1;
    std::filesystem::path tour;  // a scripted player's steps (app/Tour.h)
    bool hideScreens = false;     // the screens work but are not drawn (for measuring what they cost)
    bool overdraw = false;  // the window shows how many times each pixel is shaded, and the log tells
    std::filesystem::path audioOut;  // write what the session sounds like here (WAV)
    std::filesystem::path stateTrace;  // write what the state hash holds, frame by frame, here (app/StateTrace.h)
    int windowWidth = 540, windowHeight = 960;  // screen units
    bool gles = false;  // an OpenGL ES 3.0 context, as the browser's, in place of OpenGL 3.3 core
    GameConfig config;  // identifiers, servers and the desktop services' behaviour
};

// What a session ended with: enough to tell two sessions apart to the bit.
struct SessionSummary {
    int runs = 0;
    double medianScore = 0;
    int maxScore = 0;
    int score = 0;  // of the last run
    int gems = 0;   // the balance at the end
    float ballX = 0, ballY = 0;  // where the last ball was
    std::int64_t frames = 0;
    double simSeconds = 0;
    std::uint64_t stateHash = 0;
};

// A tour that could not be played to its end.
inline constexpr int kExitTourFailed = 4;

// A session a frame at a time, for a loop that is not its own (the browser's animation frames):
// Start once, Step until it answers false, then Finish. Its state lives in this object, not on
// the stack of whoever steps it.
class Session {
public:
    explicit Session(SessionOptions options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Everything before the first frame: the recording to replay, the files to write, the
    // window, the engine and the scene. False (with a message) when the session cannot run;
    // ExitCode() then says why, and neither Step nor Finish is called.
    bool Start();
    // The window's events and one frame (none while the window is away). False once the
    // session is to stop: the window closed, the game quit, or what the options asked for is
    // done. Further calls do nothing and answer false.
    bool Step();
    // After the last step: the frame steadiness log, the recording's end, the summary line,
    // the replay's and the tour's checks and the last save. Returns the process exit code;
    // `summary`, when given, receives the figures of the final line.
    int Finish(SessionSummary* summary = nullptr);
    int ExitCode() const;

    // For the browser's page, between frames. The engine the session runs (null when it has
    // not started); the settings store's flushes so far (the page saves its files after each);
    // and the page going out of sight: the game goes to the background as on a phone (a run
    // pauses, the settings are flushed), and the frame that tells it runs there and then, since
    // a hidden page gets no more frames.
    engine::Engine* GetEngine();
    std::uint64_t SettingsFlushes() const;
    void GoToBackground();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// Runs the session to its end; returns the process exit code. `summary`, when given, receives
// the figures of the final line. In the browser the session is handed to the browser's frame
// loop and finishes there: this returns only when it cannot start.
int RunSession(const SessionOptions& options, SessionSummary* summary = nullptr);

}  // namespace flonkit
