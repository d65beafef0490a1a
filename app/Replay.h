// Recordings of a session: the seed, the length of every frame and every input event with
// its frame. Playing one back feeds the same frames and input to a fresh game, which then
// reaches the same state to the bit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Simulation.h"

namespace flonkit {

struct Recording {
    std::uint64_t seed = 1;
    float frameSeconds = 1.0f / 120.0f;          // the usual frame length
    std::vector<float> frameLengths;              // one per frame, when they varied (windowed)
    struct Event {
        std::int64_t frame;
        engine::InputEvent event;
    };
    std::vector<Event> events;
    std::int64_t frames = 0;  // frames the session ran
    // The settings as they were when the session began; a replay starts from them.
    std::vector<std::pair<std::string, engine::StoreValue>> settings;

    float FrameLength(std::int64_t frame) const {
        auto i = static_cast<std::size_t>(frame - 1);
        return i < frameLengths.size() ? frameLengths[i] : frameSeconds;
    }
};

enum class ReplayError { None, CannotOpen, NotARecording, Malformed, WriteFailed };

ReplayError SaveRecording(const Recording& recording, const std::filesystem::path& file);
// The recording, or the error; `line` tells where a malformed file went wrong.
ReplayError LoadRecording(const std::filesystem::path& file, Recording& out, int* line = nullptr);

}  // namespace flonkit
