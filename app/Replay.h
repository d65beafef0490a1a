// Recordings of a session: the seed, the settings it began with, the length of every frame,
// every input event with its frame, everything else the game was given (the clock's readings,
// its time zone, the mobile services' answers, each with its frame), and the state the session
// ended in. Playing one back feeds
// the same frames and input to a fresh game, which then reaches the same state to the bit, and
// the recorded end tells whether it did.
//
// A recording is streamed while the session runs into FILE.partial beside FILE, which takes
// FILE's place once the end state is written; a session killed on the way leaves FILE.partial,
// a recording without its end that still replays as far as it got. Reading refuses anything the
// game could not have written: devices and pipes, files over kLargestRecording, lines over
// kLongestLine, and numbers outside what a session produces, naming the line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Simulation.h"
#include "platform/core/Answer.h"

namespace flonkit {

// What a recording may hold; anything beyond is refused.
inline constexpr std::uintmax_t kLargestRecording = 64u << 20;  // bytes
inline constexpr std::size_t kLongestLine = 64u << 10;          // bytes, without the newline
inline constexpr std::int64_t kMostFrames = 1'000'000'000;       // about 96 days at 120 frames a second
// A frame lasts longer than a moment and less than an hour (a machine asleep with the window
// open measures a longer gap; the window's session records it as an hour, which the game's
// own time cap makes the same frame).
inline constexpr float kShortestFrame = 1e-6f;  // seconds
inline constexpr float kLongestFrame = 3600.0f;
// Pointer positions are pixels in the window, which is never this large.
inline constexpr float kFarthestPointer = 100'000.0f;
// Wheel notches in one frame; no wheel turns this far.
inline constexpr float kFarthestWheel = 10'000.0f;
// A service's and an event's names are short words of letters, digits, '.', '_' and '-'.
inline constexpr std::size_t kLongestName = 64;
// Clock readings lie within the years a date can hold, in milliseconds since 1970; local time
// is never more than 18 hours from UTC.
inline constexpr std::int64_t kEarliestReading = -62'135'596'800'000;  // 0001-01-01
inline constexpr std::int64_t kLatestReading = 253'402'300'799'000;    // 9999-12-31 23:59:59
inline constexpr int kFarthestOffset = 18 * 60;

// The figures a session ended with; a replay must reach the same.
struct EndState {
    std::int64_t frames = 0;
    int score = 0;  // of the last run (0 for the engine demo)
    std::uint64_t stateHash = 0;
    bool operator==(const EndState&) const = default;
};

struct Recording {
    std::uint64_t seed = 1;
    float frameSeconds = 1.0f / 120.0f;  // the usual frame length
    // Frames in a row that lasted the same, in order; `lastFrame` is the number of the last.
    struct Span {
        std::int64_t lastFrame;
        float seconds;
    };
    std::vector<Span> spans;
    struct Event {
        std::int64_t frame;
        engine::InputEvent event;
    };
    std::vector<Event> events;  // in frame order
    // The services' answers, in the order they were delivered.
    struct Answer {
        std::int64_t frame;
        platform::Answer answer;
    };
    std::vector<Answer> answers;
    // The calendar clock as the game read it: one reading a frame, in the frames it was read.
    struct Reading {
        std::int64_t frame;
        std::int64_t utcMilliseconds;  // since 1970-01-01 UTC
        int offsetMinutes;             // of local time, as the zone gave it then
    };
    std::vector<Reading> clock;
    // The clock's time zone: "fixed:MINUTES" or the name of the system's zone ("Europe/Berlin");
    // empty in recordings made before the game read a clock.
    std::string zone;
    // The bot played (its choices at a game over, such as an extra life, follow from the run).
    bool autoplay = false;
    // The settings as they were when the session began; a replay starts from them.
    std::vector<std::pair<std::string, engine::StoreValue>> settings;
    // Absent when the session never wrote it (killed on the way) or the recording predates it.
    std::optional<EndState> end;

    std::int64_t Frames() const { return spans.empty() ? 0 : spans.back().lastFrame; }
    // The length of frame `frame` (counted from 1); the usual length outside the spans.
    float FrameLength(std::int64_t frame) const;
    // Appends `count` frames of `seconds`, joining the last span when it is the same length.
    void AddFrames(std::int64_t count, float seconds);
};

// Turns what the engine's input holds when a frame begins back into the events that made it,
// for a recording: presses and releases where they happened, keys, the wheel, and the moves of
// a held pointer (a drag) or of one the wheel turns over. A pointer moving with nothing held
// is left out; nothing reads it.
class InputNotes {
public:
    void Note(engine::Engine& engine, std::int64_t frame, std::vector<Recording::Event>& out);

private:
    std::optional<engine::Vector2> noted_;  // where the events noted so far leave the pointer
};

enum class ReplayError {
    None,
    CannotOpen,
    NotAFile,       // a device, a pipe or a folder
    TooLarge,       // over kLargestRecording
    NotARecording,  // no recording's first line
    LineTooLong,    // over kLongestLine
    Malformed,      // a line that is not one of a recording's
    OutOfRange,     // a number no session produces
    WriteFailed,
};
const char* Describe(ReplayError error);

// Writes `recording` in one go, as a session would have streamed it.
ReplayError SaveRecording(const Recording& recording, const std::filesystem::path& file);
// The recording, or the error; `line` tells where a refused file went wrong (0: before any line).
ReplayError LoadRecording(const std::filesystem::path& file, Recording& out, int* line = nullptr);

// Where a recording of `file` is written until it is complete.
std::filesystem::path PartialPath(const std::filesystem::path& file);

// Streams a recording into PartialPath(file) as the session goes and moves it onto `file` at
// Finish. An existing `file` is left as it was until then, and for good when a write fails.
class RecordingWriter {
public:
    RecordingWriter() = default;
    ~RecordingWriter();  // without Finish: the partial file stays as far as it was flushed
    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    // Creates the partial file; CannotOpen (with errno's text in `why`) when it cannot be.
    ReplayError Open(const std::filesystem::path& file, std::string* why = nullptr);
    // Seed, usual frame length and settings, written and flushed at once.
    ReplayError WriteHeader(const Recording& header);
    void AddFrames(std::int64_t count, float seconds);
    void AddEvent(const Recording::Event& event);
    void AddAnswer(const Recording::Answer& answer);
    void AddReading(const Recording::Reading& reading);
    // Puts everything noted so far into the file (a killed session keeps it).
    ReplayError Flush();
    // Writes the end (when known), makes the file durable and moves it onto the target. The
    // first failed write of the session is returned here (also when it happened long before).
    ReplayError Finish(const std::optional<EndState>& end);
    // True once a write failed; nothing more is written.
    bool Failed() const { return failed_; }
    // True once the file reached what a reader accepts; further frames and events are dropped
    // and the recording ends without its end state.
    bool Full() const { return full_; }

private:
    static constexpr std::size_t kBufferBytes = 64u << 10;
    bool Write(const std::string& line);
    void WriteOut();
    void WritePendingSpan();

    std::filesystem::path file_, partial_;
    int fd_ = -1;
    std::string buffer_;
    bool headerWritten_ = false;
    bool failed_ = false;
    bool full_ = false;
    std::uintmax_t bytes_ = 0;
    std::int64_t frames_ = 0;  // frames noted so far
    std::int64_t pendingCount_ = 0;
    float pendingSeconds_ = 0;
};

}  // namespace flonkit
