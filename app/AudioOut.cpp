#include "app/AudioOut.h"

#include <cstring>

#include "app/Replay.h"
#include "engine/audio/AudioSystem.h"
#include "engine/log/Log.h"

namespace flonkit {

bool AudioOut::Open(const std::filesystem::path& file, std::string* why) {
    file_ = file;
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        *why = "it is a folder";
        return false;
    }
    // The rate is the mixer's, known once the sound starts; 48 kHz until then.
    if (writer_.Open(PartialPath(file), 2, 48000) != engine::WavStatus::Ok) {
        *why = std::strerror(errno);
        return false;
    }
    return true;
}

void AudioOut::Start(engine::AudioSystem& audio) {
    audio_ = &audio;
    audio.StartCapture();
}

void AudioOut::AfterFrame() {
    if (!audio_) return;
    audio_->TakeCapture(block_);
    if (block_.empty() || failed_) return;
    // A window's device may settle on its own rate once it opens; nothing is captured before.
    writer_.SetSampleRate(audio_->SampleRate());
    bool written = writer_.Append(block_.data(), block_.size()) == engine::WavStatus::Ok;
    // About once a second of sound, so a killed session leaves a file that plays that far.
    if (written && writer_.Frames() >= flushedAt_ + static_cast<std::uint64_t>(audio_->SampleRate())) {
        flushedAt_ = writer_.Frames();
        written = writer_.Flush() == engine::WavStatus::Ok;
    }
    if (!written) {
        failed_ = true;
        engine::Log().warn("the sound stopped going to {}: it could not be written", PartialPath(file_).string());
    }
}

bool AudioOut::Finish(std::string* why) {
    AfterFrame();
    if (audio_) {
        if (std::uint64_t lost = audio_->CaptureLost(); lost > 0)
            engine::Log().warn("{} of the sound's samples came faster than the frames took them and are missing from {}",
                               lost, file_.string());
        audio_->StopCapture();
    }
    if (writer_.Full())
        engine::Log().warn("{} reached the largest a WAV file holds and stops short of the session's end", file_.string());
    if (writer_.Finish() != engine::WavStatus::Ok || failed_) {
        *why = "a write failed";
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(PartialPath(file_), file_, ec);
    if (ec) {
        *why = ec.message();
        return false;
    }
    return true;
}

}  // namespace flonkit
