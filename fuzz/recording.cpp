// Reads any bytes as a recording, as `--replay FILE` would: the reader refuses what a session
// could not have written and must never crash, hang or leak on the way. What it accepts, the
// writer writes again and the reader reads back the same, so a replayed session can be
// recorded anew.
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "app/Replay.h"

namespace {

using flonkit::Recording;

bool SameFloat(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

bool Same(const Recording& a, const Recording& b) {
    auto sameSpan = [](const Recording::Span& x, const Recording::Span& y) {
        return x.lastFrame == y.lastFrame && SameFloat(x.seconds, y.seconds);
    };
    auto sameEvent = [](const Recording::Event& x, const Recording::Event& y) {
        return x.frame == y.frame && x.event.kind == y.event.kind && x.event.key == y.event.key &&
               SameFloat(x.event.position.x, y.event.position.x) && SameFloat(x.event.position.y, y.event.position.y);
    };
    auto sameAnswer = [](const Recording::Answer& x, const Recording::Answer& y) {
        return x.frame == y.frame && x.answer.service == y.answer.service && x.answer.event == y.answer.event &&
               x.answer.number == y.answer.number && x.answer.text == y.answer.text;
    };
    auto sameReading = [](const Recording::Reading& x, const Recording::Reading& y) {
        return x.frame == y.frame && x.utcMilliseconds == y.utcMilliseconds && x.offsetMinutes == y.offsetMinutes;
    };
    auto sameSetting = [](const auto& x, const auto& y) {
        if (x.first != y.first || x.second.index() != y.second.index()) return false;
        if (auto* f = std::get_if<float>(&x.second)) return SameFloat(*f, std::get<float>(y.second));
        return x.second == y.second;
    };
    return a.seed == b.seed && SameFloat(a.frameSeconds, b.frameSeconds) && a.zone == b.zone &&
           a.autoplay == b.autoplay && a.end == b.end &&
           std::equal(a.spans.begin(), a.spans.end(), b.spans.begin(), b.spans.end(), sameSpan) &&
           std::equal(a.events.begin(), a.events.end(), b.events.begin(), b.events.end(), sameEvent) &&
           std::equal(a.answers.begin(), a.answers.end(), b.answers.begin(), b.answers.end(), sameAnswer) &&
           std::equal(a.clock.begin(), a.clock.end(), b.clock.begin(), b.clock.end(), sameReading) &&
           std::equal(a.settings.begin(), a.settings.end(), b.settings.begin(), b.settings.end(), sameSetting);
}

// Written in memory where there is a memory file system: the writer makes every file durable.
std::filesystem::path Scratch() {
    std::filesystem::path folder = std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                              : std::filesystem::temp_directory_path();
    return folder / ("flonkit-fuzz-recording-" + std::to_string(::getpid()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path scratch = Scratch();
    Recording read;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (flonkit::ParseRecording(text, read) != flonkit::ReplayError::None) return 0;
    // What a replay asks of it first: the length of each frame.
    for (std::int64_t frame : {std::int64_t{0}, std::int64_t{1}, read.Frames(), read.Frames() + 1})
        (void)read.FrameLength(frame);
    if (flonkit::SaveRecording(read, scratch) != flonkit::ReplayError::None) __builtin_trap();
    Recording again;
    flonkit::ReplayError reread = flonkit::LoadRecording(scratch, again);
    std::filesystem::remove(scratch);
    if (reread != flonkit::ReplayError::None || !Same(read, again)) __builtin_trap();
    return 0;
}
