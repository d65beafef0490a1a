#include "engine/backends/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <cstring>
#include <string>

namespace engine {
namespace {
void Callback(void* user, Uint8* stream, int bytes) { static_cast<SdlAudioDevice*>(user)->Pull(stream, bytes); }
}  // namespace

SdlAudioDevice::SdlAudioDevice(int bufferFrames) : bufferFrames_(bufferFrames > 0 ? bufferFrames : 1024) {}

SdlAudioDevice::~SdlAudioDevice() { Close(); }

AudioDeviceStatus SdlAudioDevice::Prepare() {
    if (subsystemUp_) return AudioDeviceStatus::Ok;
    // SDL wants its subsystems started and stopped on the main thread; this part is quick.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure_ = std::string("SDL audio did not start: ") + SDL_GetError();
        return AudioDeviceStatus::NoDriver;
    }
    subsystemUp_ = true;
    if (const char* name = SDL_GetCurrentAudioDriver()) driver_ = name;
    return AudioDeviceStatus::Ok;
}

AudioDeviceStatus SdlAudioDevice::Open(int wantedRate, AudioRenderFn render, void* user) {
    CloseOutput();
    failure_.clear();
    if (AudioDeviceStatus prepared = Prepare(); prepared != AudioDeviceStatus::Ok) return prepared;
    render_ = render;
    user_ = user;

    SDL_AudioSpec want{};
    want.freq = wantedRate > 0 ? wantedRate : 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(bufferFrames_);
    want.callback = &Callback;
    want.userdata = this;
    SDL_AudioSpec got{};
    // Format and channels are converted by SDL if the hardware differs; the rate we adopt.
    // SDL lets a device be opened off the main thread; this may take a while on some drivers.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
        // The subsystem stays up until Close, on the owner's thread: stopping it here would be
        // off the main thread, and with ALSA it takes a tenth of a second (its hot-plug thread).
        failure_ = "SDL could not open an output on '" + driver_ + "': " + SDL_GetError();
        return AudioDeviceStatus::OpenFailed;
    }
    rate_ = got.freq;
    bufferFrames_ = got.samples;
    return AudioDeviceStatus::Ok;
}

void SdlAudioDevice::OpenThreadEnds() { SDL_TLSCleanup(); }

void SdlAudioDevice::Start() {
    if (device_) SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioDevice::CloseOutput() {
    if (device_) {
        SDL_CloseAudioDevice(device_);  // waits for a callback in progress
        device_ = 0;
    }
}

void SdlAudioDevice::Close() {
    CloseOutput();
    if (subsystemUp_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp_ = false;
    }
}

void SdlAudioDevice::Pull(std::uint8_t* stream, int bytes) {
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    if (render_) {
        render_(user_, reinterpret_cast<float*>(stream), frames);
    } else {
        std::memset(stream, 0, static_cast<std::size_t>(bytes));
    }
}

}  // namespace engine
