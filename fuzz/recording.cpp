// Reads any bytes as a recording, as `--replay FILE` would: the reader refuses what a session
// could not have written and must never crash, hang or leak on the way.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    flonkit::Recording recording;
    int line = 0;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (flonkit::ParseRecording(text, recording, &line) == flonkit::ReplayError::None) {
        // What a replay asks of it first: the length of each frame.
        for (std::int64_t frame : {std::int64_t{0}, std::int64_t{1}, recording.Frames(), recording.Frames() + 1})
            (void)recording.FrameLength(frame);
    }
    return 0;
}
