// --audio-out: what a session sounds like, into a WAV file (32-bit float stereo). Headless the
// game's frames mix the sound themselves at the game's rate, so the same seed gives the same
// file to the byte; in a window the sound device's own output is copied as it plays. The file
// grows at PartialPath(file) and replaces `file` only at Finish, as recordings do.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/Wav.h"

namespace engine {
class AudioSystem;
}

namespace flonkit {

class AudioOut {
public:
    // Creates the partial file; false with the reason when it cannot be written.
    bool Open(const std::filesystem::path& file, std::string* why);
    // Captures from now on.
    void Start(engine::AudioSystem& audio);
    // After each frame: what the frame sounded like goes to the file.
    void AfterFrame();
    // Writes the rest and the real length, then moves the file into place; false (with the
    // reason) when something could not be written: what was is left in the partial file.
    bool Finish(std::string* why);
    std::uint64_t Frames() const { return writer_.Frames(); }

private:
    std::filesystem::path file_;
    engine::WavFileWriter writer_;
    engine::AudioSystem* audio_ = nullptr;
    std::vector<float> block_;
    std::uint64_t flushedAt_ = 0;  // frames in the file at its last flush
    bool failed_ = false;
};

}  // namespace flonkit
