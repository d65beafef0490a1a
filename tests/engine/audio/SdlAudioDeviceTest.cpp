// The SDL output on SDL's dummy driver (no sound card needed), opened at once or on a worker
// thread, and the fall-back when SDL cannot open any output.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <cstdlib>
#include <thread>

#include "AudioScene.h"
#include "engine/backends/audio/SdlAudioDevice.h"
#include "engine/log/Log.h"

namespace {

struct DriverEnv {
    explicit DriverEnv(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }
    ~DriverEnv() { unsetenv("SDL_AUDIODRIVER"); }
};

// Runs frames until a background open has been settled. The bound only keeps a broken open
// from hanging the run.
void StepUntilOpened(engine::Simulation& sim, const engine::AudioSystem& audio) {
    for (int i = 0; i < 10000 && audio.DeviceOpening(); ++i) {
        sim.Step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(audio.DeviceOpening());
}

}  // namespace

TEST(SdlAudioDevice, TheDeviceThreadPlaysClipsToTheirEnd) {
    const auto diskFile = std::filesystem::temp_directory_path() / "flonkit_sdl_disk_audio.raw";
    setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
    // clipFromWorker: the clip is made on a worker thread while the device opens on another,
    // as the game's sounds are, and handed to the device's thread once both are done.
    struct Case { const char* driver; bool inBackground; bool clipFromWorker; };
    for (auto [driver, inBackground, clipFromWorker] :
         {Case{"dummy", false, false}, {"disk", false, false}, {"dummy", true, false}, {"disk", true, true}}) {
        SCOPED_TRACE(std::string(driver) + (inBackground ? ", opened in the background" : "") +
                     (clipFromWorker ? ", clip made on a worker" : ""));
        DriverEnv env(driver);
        std::filesystem::remove(diskFile);
        {
            std::future<engine::AudioClipRef> made;
            if (clipFromWorker) made = std::async(std::launch::async, [] { return audio_test::Dc(0.125f, 480, 48000); });
            engine::Simulation sim(testing_support::FastConfig());
            auto& audio = sim.GetEngine().AddSystem<engine::AudioSystem>(
                sim.GetEngine(), std::make_unique<engine::SdlAudioDevice>(256),
                engine::AudioSystemConfig{.openInBackground = inBackground});
            StepUntilOpened(sim, audio);
            ASSERT_TRUE(audio.HasOutputDevice());
            EXPECT_EQ(audio.DeviceName(), std::string("sdl/") + driver);
            EXPECT_GT(audio.SampleRate(), 0);
            EXPECT_TRUE(audio.MixFrames(480).empty());  // the device's thread mixes, not us

            auto& src = sim.GetScene().CreateObject("Ears").AddComponent<engine::AudioSource>();
            src.clip = clipFromWorker ? made.get() : audio_test::Dc(0.125f, 480, audio.SampleRate());
            audio.StartCapture();
            src.Play();
            EXPECT_TRUE(src.IsPlaying());
            // Not a speed check: the generous deadline only keeps a broken device from hanging the run.
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (src.IsPlaying() && std::chrono::steady_clock::now() < deadline) {
                sim.Step(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            EXPECT_FALSE(src.IsPlaying());
            // What the device's thread mixed comes to this thread through the capture, the
            // block that ended the clip perhaps a frame after the clip was done.
            std::vector<float> heard, taken;
            while (std::count(heard.begin(), heard.end(), 0.125f) < 2 * 480 && std::chrono::steady_clock::now() < deadline) {
                sim.Step(1);
                audio.TakeCapture(taken);
                heard.insert(heard.end(), taken.begin(), taken.end());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            EXPECT_EQ(std::count(heard.begin(), heard.end(), 0.125f), 2 * 480);
            EXPECT_EQ(audio.CaptureLost(), 0u);
        }
        if (std::string(driver) == "disk") {
            // The disk driver records what the callback gave it: our clip must be in there.
            std::ifstream in(diskFile, std::ios::binary);
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::vector<float> samples(bytes.size() / sizeof(float));
            std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
            EXPECT_EQ(std::count(samples.begin(), samples.end(), 0.125f), 2 * 480);
            std::filesystem::remove(diskFile);
        }
    }
    unsetenv("SDL_DISKAUDIOFILE");
}

TEST(SdlAudioDevice, FallsBackToTheNullDeviceWhenNoOutputOpens) {
    // A driver that does not exist fails on the game's thread; the disk driver starts but
    // cannot write its file, so its open fails on the worker, which must leave nothing of
    // SDL's behind (a sanitizer build checks that at exit).
    struct Case { const char* driver; const char* diskFile; };
    for (auto [driver, diskFile] : {Case{"no-such-driver", ""}, {"disk", "/nonexistent-folder/flonkit.raw"}}) {
        SCOPED_TRACE(driver);
        DriverEnv env(driver);
        setenv("SDL_DISKAUDIOFILE", diskFile, 1);
        engine::LogCapture log;
        engine::Simulation sim(testing_support::FastConfig());
        auto& audio = sim.GetEngine().AddSystem<engine::AudioSystem>(
            sim.GetEngine(), std::make_unique<engine::SdlAudioDevice>(),
            engine::AudioSystemConfig{.openInBackground = true});
        StepUntilOpened(sim, audio);
        EXPECT_FALSE(audio.HasOutputDevice());
        EXPECT_TRUE(log.Contains("could not open"));
        auto& src = sim.GetScene().CreateObject("Ears").AddComponent<engine::AudioSource>();
        src.PlayOneShot(audio_test::Dc(0.1f, 960));
        EXPECT_LT(audio_test::Deviation(audio.MixFrames(480), 0.1f), 1e-6f);
        unsetenv("SDL_DISKAUDIOFILE");
    }
}
