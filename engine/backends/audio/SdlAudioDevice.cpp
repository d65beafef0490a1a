#include "engine/backends/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <cstring>

#include "engine/log/Log.h"

namespace engine {
namespace {
void Callback(void* user, Uint8* stream, int bytes) { static_cast<SdlAudioDevice*>(user)->Pull(stream, bytes); }
}  // namespace

SdlAudioDevice::SdlAudioDevice(int bufferFrames) : bufferFrames_(bufferFrames > 0 ? bufferFrames : 1024) {}

SdlAudioDevice::~SdlAudioDevice() { Close(); }

AudioDeviceStatus SdlAudioDevice::Open(int wantedRate, AudioRenderFn render, void* user) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log().warn("audio: SDL audio did not start: {}", SDL_GetError());
        return AudioDeviceStatus::NoDriver;
    }
    subsystemUp_ = true;
    if (const char* name = SDL_GetCurrentAudioDriver()) driver_ = name;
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
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
        Log().warn("audio: SDL could not open an output on '{}': {}", driver_, SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp_ = false;
        return AudioDeviceStatus::OpenFailed;
    }
    rate_ = got.freq;
    bufferFrames_ = got.samples;
    return AudioDeviceStatus::Ok;
}

void SdlAudioDevice::Start() {
    if (device_) SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioDevice::Close() {
    if (device_) {
        SDL_CloseAudioDevice(device_);  // waits for a callback in progress
        device_ = 0;
    }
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
