#include "app/Replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <variant>

namespace flonkit {
namespace {

// Version 1 held the frame count up front and the frame lengths in one block at the end, and
// no end state; version 2 is streamed and ends with the state the session reached.
constexpr std::string_view kMagicV1 = "flonkit-replay 1";
constexpr std::string_view kMagic = "flonkit-replay 2";

// An event's word in the file; keys other than the back key are "key-" and the key's name.
std::string_view EventName(const engine::InputEvent& e) {
    using K = engine::InputEvent::Kind;
    switch (e.kind) {
        case K::PointerDown: return "down";
        case K::PointerUp: return "up";
        case K::Back: return "back";
        case K::Pause: return "pause";
        case K::Resume: return "resume";
        case K::Move: return "move";
        case K::Wheel: return "wheel";
        case K::Key: break;
    }
    switch (e.key) {
        case engine::Key::Up: return "key-up";
        case engine::Key::Down: return "key-down";
        case engine::Key::Left: return "key-left";
        case engine::Key::Right: return "key-right";
        case engine::Key::Submit: return "key-submit";
        case engine::Key::Pause: return "key-pause";
        case engine::Key::Back: return "back";
    }
    return "?";
}

std::optional<engine::InputEvent> EventFrom(std::string_view s) {
    using K = engine::InputEvent::Kind;
    using engine::Key;
    for (K k : {K::PointerDown, K::PointerUp, K::Back, K::Pause, K::Resume, K::Move, K::Wheel})
        if (engine::InputEvent e{k, {}}; s == EventName(e)) return e;
    for (Key key : {Key::Up, Key::Down, Key::Left, Key::Right, Key::Submit, Key::Pause})
        if (engine::InputEvent e{K::Key, {}, key}; s == EventName(e)) return e;
    return std::nullopt;
}

bool IsPointer(engine::InputEvent::Kind k) {
    using K = engine::InputEvent::Kind;
    return k == K::PointerDown || k == K::PointerUp || k == K::Move;
}

// Floats travel as their exact bits, so a replay sees the very same numbers.
std::string Bits(float f) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08" PRIx32, std::bit_cast<std::uint32_t>(f));
    return buf;
}

bool IsLowerHex(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool FromBits(std::string_view s, float& out) {
    std::uint32_t u = 0;
    if (s.size() != 8 || !IsLowerHex(s)) return false;
    std::from_chars(s.data(), s.data() + s.size(), u, 16);
    out = std::bit_cast<float>(u);
    return true;
}

std::string Hex(std::string_view text) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}
bool FromHex(std::string_view s, std::string& out) {
    out.clear();
    if (s == "-") return true;
    if (s.size() % 2 || !IsLowerHex(s)) return false;
    auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    for (std::size_t i = 0; i < s.size(); i += 2) out += static_cast<char>(nibble(s[i]) * 16 + nibble(s[i + 1]));
    return true;
}

// A whole word as a decimal number: no sign where none belongs, nothing after it.
template <typename T>
ReplayError Number(std::string_view s, T& out, int base = 10) {
    if (s.empty()) return ReplayError::Malformed;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    if (ec == std::errc::result_out_of_range) return ReplayError::OutOfRange;
    if (ec != std::errc{} || end != s.data() + s.size()) return ReplayError::Malformed;
    return ReplayError::None;
}

// A number that may carry a minus sign (answers' figures, clock readings).
template <typename T>
ReplayError SignedNumber(std::string_view s, T& out) {
    if (s.size() > 1 && s[0] == '-' && s[1] == '-') return ReplayError::Malformed;
    return Number(s, out);
}

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}
bool IsName(std::string_view s) {
    return !s.empty() && s.size() <= kLongestName && std::all_of(s.begin(), s.end(), IsNameChar);
}
// "fixed:-300" or a zone name such as "America/Argentina/Buenos_Aires" or "Etc/GMT+5".
bool IsZoneName(std::string_view s) {
    if (s.empty() || s.size() > kLongestName || s[0] == '/' || s.find("..") != std::string_view::npos) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return IsNameChar(c) || c == '/' || c == '+' || c == ':'; });
}

bool IsFrameLength(float seconds) { return seconds >= kShortestFrame && seconds <= kLongestFrame; }  // NaN fails

// Reads lines of at most kLongestLine bytes and at most kLargestRecording in all.
class LineReader {
public:
    explicit LineReader(std::FILE* in) : in_(in) {}
    // Cut: a last line without its newline, as a session killed mid-write leaves it.
    enum class Result { Line, End, Cut, TooLong, TooLarge, ReadFailed };
    Result Next(std::string& line) {
        line.clear();
        for (;;) {
            int c = getc_unlocked(in_);
            if (c == EOF) {
                if (std::ferror(in_)) return Result::ReadFailed;
                return line.empty() ? Result::End : Result::Cut;
            }
            if (++bytes_ > kLargestRecording) return Result::TooLarge;
            if (c == '\n') return Result::Line;
            if (line.size() == kLongestLine) return Result::TooLong;
            line += static_cast<char>(c);
        }
    }

private:
    std::FILE* in_;
    std::uintmax_t bytes_ = 0;
};

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t space = line.find(' ', start);
        if (space == std::string_view::npos) space = line.size();
        words.push_back(line.substr(start, space - start));
        start = space + 1;
    }
    return words;
}

// Reads the lines after the first one into a recording.
class Parser {
public:
    Parser(Recording& r, bool v1) : r_(r), v1_(v1) {}

    ReplayError Line(std::string_view line) {
        if (line.empty()) return ReplayError::None;
        if (r_.end) return ReplayError::Malformed;  // nothing follows the end
        if (v1LengthsLeft_ > 0) {
            --v1LengthsLeft_;
            return Frames(1, line);
        }
        std::vector<std::string_view> w = Words(line);
        std::string_view key = w[0];
        if (key == "seed" && w.size() == 2 && !seen_.seed) {
            seen_.seed = true;
            return Number(w[1], r_.seed);
        }
        if (key == "frame" && w.size() == 2 && !seen_.frame) {
            seen_.frame = true;
            if (!FromBits(w[1], r_.frameSeconds)) return ReplayError::Malformed;
            return IsFrameLength(r_.frameSeconds) ? ReplayError::None : ReplayError::OutOfRange;
        }
        if (key == "setting" && w.size() == 4) return Setting(w[1], w[2], w[3]);
        if (key == "event" && w.size() == 5) return Event(w);
        if (key == "answer" && w.size() == 6 && !v1_) return Answer(w);
        if (key == "clock" && w.size() == 4 && !v1_) return Reading(w);
        if (key == "autoplay" && w.size() == 1 && !v1_ && !r_.autoplay) {
            r_.autoplay = true;
            return ReplayError::None;
        }
        if (key == "zone" && w.size() == 2 && !v1_ && !seen_.zone) {
            seen_.zone = true;
            if (!IsZoneName(w[1])) return ReplayError::Malformed;
            r_.zone = w[1];
            return ReplayError::None;
        }
        if (v1_) {
            if (key == "frames" && w.size() == 2 && !seen_.frames) {
                seen_.frames = true;
                ReplayError e = Number(w[1], v1Frames_);
                if (e != ReplayError::None) return e;
                return v1Frames_ >= 0 && v1Frames_ <= kMostFrames ? ReplayError::None : ReplayError::OutOfRange;
            }
            if (key == "lengths" && w.size() == 2 && !seen_.lengths) {
                seen_.lengths = true;
                ReplayError e = Number(w[1], v1LengthsLeft_);
                if (e != ReplayError::None) return e;
                return v1LengthsLeft_ >= 0 && v1LengthsLeft_ <= kMostFrames ? ReplayError::None
                                                                            : ReplayError::OutOfRange;
            }
            return ReplayError::Malformed;
        }
        if (w.size() == 1) return Frames(1, key);
        if (key == "span" && w.size() == 3) {
            std::int64_t count = 0;
            ReplayError e = Number(w[1], count);
            if (e != ReplayError::None) return e;
            if (count < 1) return ReplayError::OutOfRange;
            return Frames(count, w[2]);
        }
        if (key == "end" && w.size() == 7 && w[1] == "frames" && w[3] == "score" && w[5] == "state") return End(w);
        return ReplayError::Malformed;
    }

    // After the last line: what only the whole file can tell.
    ReplayError Finish() {
        if (!seen_.seed || !seen_.frame) return ReplayError::Malformed;
        if (v1LengthsLeft_ > 0) return ReplayError::Malformed;  // the lengths block was cut short
        if (v1_) {
            // The frames beyond the lengths (all of them, headless) took the usual length.
            if (r_.Frames() > v1Frames_) return ReplayError::OutOfRange;
            r_.AddFrames(v1Frames_ - r_.Frames(), r_.frameSeconds);
        }
        return ReplayError::None;
    }

private:
    ReplayError Frames(std::int64_t count, std::string_view bits) {
        float seconds = 0;
        if (!FromBits(bits, seconds)) return ReplayError::Malformed;
        if (!IsFrameLength(seconds) || count > kMostFrames - r_.Frames()) return ReplayError::OutOfRange;
        r_.AddFrames(count, seconds);
        return ReplayError::None;
    }

    ReplayError Setting(std::string_view kind, std::string_view name, std::string_view value) {
        std::string key;
        if (!FromHex(name, key) || key.empty()) return ReplayError::Malformed;
        if (kind == "int") {
            std::int32_t i = 0;
            ReplayError e = Number(value, i);
            if (e == ReplayError::None) r_.settings.emplace_back(key, i);
            return e;
        }
        if (kind == "float") {
            float f = 0;
            if (!FromBits(value, f)) return ReplayError::Malformed;
            if (!std::isfinite(f)) return ReplayError::OutOfRange;
            r_.settings.emplace_back(key, f);
            return ReplayError::None;
        }
        if (kind == "text") {
            std::string text;
            if (!FromHex(value, text)) return ReplayError::Malformed;
            r_.settings.emplace_back(key, text);
            return ReplayError::None;
        }
        return ReplayError::Malformed;
    }

    ReplayError Event(const std::vector<std::string_view>& w) {
        Recording::Event e{};
        ReplayError number = Number(w[1], e.frame);
        if (number != ReplayError::None) return number;
        auto event = EventFrom(w[2]);
        if (!event) return ReplayError::Malformed;
        e.event = *event;
        if (!FromBits(w[3], e.event.position.x) || !FromBits(w[4], e.event.position.y)) return ReplayError::Malformed;
        // Events come in the order of their frames, within the session's frames.
        std::int64_t previous = r_.events.empty() ? 1 : r_.events.back().frame;
        if (e.frame < previous || e.frame > kMostFrames) return ReplayError::OutOfRange;
        float x = e.event.position.x, y = e.event.position.y;
        bool onScreen = std::abs(x) <= kFarthestPointer && std::abs(y) <= kFarthestPointer;  // NaN fails
        bool placeless = std::bit_cast<std::uint32_t>(x) == 0 && std::bit_cast<std::uint32_t>(y) == 0;
        // A wheel's turn is its notches in x, within what a hand turns in a frame.
        bool turn = std::abs(x) <= kFarthestWheel && std::bit_cast<std::uint32_t>(y) == 0;
        bool fits = IsPointer(e.event.kind)                        ? onScreen
                    : e.event.kind == engine::InputEvent::Kind::Wheel ? turn
                                                                      : placeless;
        if (!fits) return ReplayError::OutOfRange;
        r_.events.push_back(e);
        return ReplayError::None;
    }

    ReplayError Answer(const std::vector<std::string_view>& w) {
        Recording::Answer a{};
        if (ReplayError e = Number(w[1], a.frame); e != ReplayError::None) return e;
        if (!IsName(w[2]) || !IsName(w[3])) return ReplayError::Malformed;
        a.answer.service = w[2];
        a.answer.event = w[3];
        if (ReplayError e = SignedNumber(w[4], a.answer.number); e != ReplayError::None) return e;
        if (!FromHex(w[5], a.answer.text)) return ReplayError::Malformed;
        std::int64_t previous = r_.answers.empty() ? 1 : r_.answers.back().frame;
        if (a.frame < previous || a.frame > kMostFrames) return ReplayError::OutOfRange;
        r_.answers.push_back(std::move(a));
        return ReplayError::None;
    }

    ReplayError Reading(const std::vector<std::string_view>& w) {
        Recording::Reading c{};
        if (ReplayError e = Number(w[1], c.frame); e != ReplayError::None) return e;
        if (ReplayError e = SignedNumber(w[2], c.utcMilliseconds); e != ReplayError::None) return e;
        if (ReplayError e = SignedNumber(w[3], c.offsetMinutes); e != ReplayError::None) return e;
        // One reading a frame, in frame order.
        // (frame 0: read while the scene was built, before the first frame)
        std::int64_t previous = r_.clock.empty() ? -1 : r_.clock.back().frame;
        if (c.frame <= previous || c.frame > kMostFrames) return ReplayError::OutOfRange;
        if (c.utcMilliseconds < kEarliestReading || c.utcMilliseconds > kLatestReading) return ReplayError::OutOfRange;
        if (c.offsetMinutes < -kFarthestOffset || c.offsetMinutes > kFarthestOffset) return ReplayError::OutOfRange;
        r_.clock.push_back(c);
        return ReplayError::None;
    }

    ReplayError End(const std::vector<std::string_view>& w) {
        EndState end;
        for (ReplayError e : {Number(w[2], end.frames), Number(w[4], end.score)})
            if (e != ReplayError::None) return e;
        if (w[6].size() != 16 || !IsLowerHex(w[6])) return ReplayError::Malformed;
        Number(w[6], end.stateHash, 16);
        // The end speaks of exactly the frames before it, and of a score a run can reach.
        if (end.frames != r_.Frames() || end.score < 0) return ReplayError::OutOfRange;
        if (!r_.events.empty() && r_.events.back().frame > end.frames) return ReplayError::OutOfRange;
        if (!r_.answers.empty() && r_.answers.back().frame > end.frames) return ReplayError::OutOfRange;
        if (!r_.clock.empty() && r_.clock.back().frame > end.frames) return ReplayError::OutOfRange;
        r_.end = end;
        return ReplayError::None;
    }

    Recording& r_;
    bool v1_;
    struct {
        bool seed = false, frame = false, frames = false, lengths = false, zone = false;
    } seen_;
    std::int64_t v1Frames_ = 0;
    std::int64_t v1LengthsLeft_ = 0;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

const char* Describe(ReplayError error) {
    switch (error) {
        case ReplayError::None: return "no error";
        case ReplayError::CannotOpen: return "it cannot be opened";
        case ReplayError::NotAFile: return "it is not a regular file";
        case ReplayError::TooLarge: return "it is larger than a recording can be (64 MiB)";
        case ReplayError::NotARecording: return "it does not begin like a recording";
        case ReplayError::LineTooLong: return "a line is longer than a recording's can be (64 KiB)";
        case ReplayError::Malformed: return "a line is not one of a recording's";
        case ReplayError::OutOfRange: return "a value is outside what a session produces";
        case ReplayError::WriteFailed: return "it could not be written";
    }
    return "?";
}

void InputNotes::Note(engine::Engine& engine, std::int64_t frame, std::vector<Recording::Event>& out) {
    const engine::Input& in = engine.GetInput();
    using K = engine::InputEvent::Kind;
    engine::Vector2 at = in.PointerPosition();
    auto add = [&](K kind, engine::Vector2 position = {}, engine::Key key = engine::Key::Up) {
        out.push_back({frame, {kind, position, key}});
        if (IsPointer(kind)) noted_ = position;
    };
    auto moved = [&] { return !noted_ || std::bit_cast<std::uint64_t>(*noted_) != std::bit_cast<std::uint64_t>(at); };
    if (auto pause = engine.PendingPause()) add(*pause ? K::Pause : K::Resume);
    if (in.PointerDown()) add(K::PointerDown, at);
    else if ((in.PointerHeld() || in.WheelDelta() != 0) && moved()) add(K::Move, at);
    if (in.PointerUp()) add(K::PointerUp, at);
    if (in.WheelDelta() != 0) add(K::Wheel, {in.WheelDelta(), 0});
    for (engine::Key key : {engine::Key::Up, engine::Key::Down, engine::Key::Left, engine::Key::Right,
                            engine::Key::Submit, engine::Key::Pause})
        if (in.KeyPressed(key)) add(K::Key, {}, key);
    if (in.BackPressed()) add(K::Back);
}

float Recording::FrameLength(std::int64_t frame) const {
    auto it = std::lower_bound(spans.begin(), spans.end(), frame,
                               [](const Span& s, std::int64_t f) { return s.lastFrame < f; });
    return frame >= 1 && it != spans.end() ? it->seconds : frameSeconds;
}

void Recording::AddFrames(std::int64_t count, float seconds) {
    if (count <= 0) return;
    if (!spans.empty() && std::bit_cast<std::uint32_t>(spans.back().seconds) == std::bit_cast<std::uint32_t>(seconds))
        spans.back().lastFrame += count;
    else
        spans.push_back({Frames() + count, seconds});
}

std::filesystem::path PartialPath(const std::filesystem::path& file) {
    std::filesystem::path partial = file;
    partial += ".partial";
    return partial;
}

ReplayError SaveRecording(const Recording& r, const std::filesystem::path& file) {
    RecordingWriter writer;
    if (ReplayError e = writer.Open(file); e != ReplayError::None) return e;
    writer.WriteHeader(r);
    std::int64_t done = 0;
    for (const Recording::Span& s : r.spans) {
        writer.AddFrames(s.lastFrame - done, s.seconds);
        done = s.lastFrame;
    }
    for (const Recording::Event& e : r.events) writer.AddEvent(e);
    for (const Recording::Answer& a : r.answers) writer.AddAnswer(a);
    for (const Recording::Reading& c : r.clock) writer.AddReading(c);
    return writer.Finish(r.end);
}

ReplayError LoadRecording(const std::filesystem::path& file, Recording& r, int* lineOut) {
    int number = 0;
    auto fail = [&](ReplayError e) {
        if (lineOut) *lineOut = number;
        return e;
    };
    // Without O_NONBLOCK a pipe would hold the open until someone writes into it.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(ReplayError::CannotOpen);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(ReplayError::NotAFile);
    }
    if (static_cast<std::uintmax_t>(st.st_size) > kLargestRecording) {
        ::close(fd);
        return fail(ReplayError::TooLarge);
    }
    std::unique_ptr<std::FILE, FileCloser> in(::fdopen(fd, "rb"));
    if (!in) {
        ::close(fd);
        return fail(ReplayError::CannotOpen);
    }
    LineReader reader(in.get());
    std::string line;
    auto next = [&]() -> std::optional<ReplayError> {
        ++number;
        switch (reader.Next(line)) {
            case LineReader::Result::Line: return std::nullopt;
            case LineReader::Result::End: return ReplayError::None;
            case LineReader::Result::Cut: return ReplayError::None;  // never finished: not part of it
            case LineReader::Result::TooLong: return ReplayError::LineTooLong;
            case LineReader::Result::TooLarge: return ReplayError::TooLarge;  // it grew while read
            case LineReader::Result::ReadFailed: return ReplayError::CannotOpen;
        }
        return ReplayError::CannotOpen;
    };
    // (a first line cut short is no recording either)
    if (auto stop = next()) return fail(*stop == ReplayError::None ? ReplayError::NotARecording : *stop);
    if (line != kMagic && line != kMagicV1) return fail(ReplayError::NotARecording);
    r = Recording{};
    Parser parser(r, line == kMagicV1);
    for (;;) {
        if (auto stop = next()) {
            if (*stop != ReplayError::None) return fail(*stop);
            break;
        }
        if (ReplayError e = parser.Line(line); e != ReplayError::None) return fail(e);
    }
    if (ReplayError e = parser.Finish(); e != ReplayError::None) return fail(e);
    return ReplayError::None;
}

RecordingWriter::~RecordingWriter() {
    if (fd_ < 0) return;
    if (headerWritten_) Flush();
    ::close(fd_);
    // A file that never got its header holds nothing worth keeping.
    if (!headerWritten_) std::filesystem::remove(partial_);
}

ReplayError RecordingWriter::Open(const std::filesystem::path& file, std::string* why) {
    file_ = file;
    partial_ = PartialPath(file);
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        if (why) *why = "it is a folder";
        return ReplayError::CannotOpen;
    }
    fd_ = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        if (why) *why = std::strerror(errno);
        return ReplayError::CannotOpen;
    }
    return ReplayError::None;
}

bool RecordingWriter::Write(const std::string& line) {
    if (failed_ || full_ || fd_ < 0) return false;
    if (bytes_ + line.size() > kLargestRecording) {
        full_ = true;
        return false;
    }
    bytes_ += line.size();
    buffer_ += line;
    if (buffer_.size() >= kBufferBytes) WriteOut();
    return !failed_;
}

// The buffer holds whole lines only, so the file never ends inside one unless the process dies
// in the middle of this write (which a reader then leaves out).
void RecordingWriter::WriteOut() {
    std::size_t done = 0;
    while (!failed_ && done < buffer_.size()) {
        ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) failed_ = true;
        else done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

ReplayError RecordingWriter::WriteHeader(const Recording& r) {
    headerWritten_ = true;
    Write(std::string(kMagic) + "\n");
    Write("seed " + std::to_string(r.seed) + "\n");
    Write("frame " + Bits(r.frameSeconds) + "\n");
    if (!r.zone.empty() && IsZoneName(r.zone)) Write("zone " + r.zone + "\n");
    if (r.autoplay) Write("autoplay\n");
    // Keys and texts travel as hex, so any byte survives.
    for (const auto& [key, value] : r.settings) {
        std::string line;
        if (auto* i = std::get_if<std::int32_t>(&value)) line = "setting int " + Hex(key) + " " + std::to_string(*i);
        if (auto* f = std::get_if<float>(&value)) line = "setting float " + Hex(key) + " " + Bits(*f);
        if (auto* t = std::get_if<std::string>(&value)) line = "setting text " + Hex(key) + " " + Hex(*t);
        // A reader would refuse it: better to say so now than after the session.
        if (line.size() > kLongestLine) return ReplayError::LineTooLong;
        Write(line + "\n");
    }
    return Flush();
}

void RecordingWriter::WritePendingSpan() {
    if (pendingCount_ == 0) return;
    Write(pendingCount_ == 1 ? Bits(pendingSeconds_) + "\n"
                             : "span " + std::to_string(pendingCount_) + " " + Bits(pendingSeconds_) + "\n");
    pendingCount_ = 0;
}

void RecordingWriter::AddFrames(std::int64_t count, float seconds) {
    if (count > kMostFrames - frames_) full_ = true;
    if (full_ || failed_ || count <= 0) return;
    frames_ += count;
    if (pendingCount_ > 0 && std::bit_cast<std::uint32_t>(seconds) == std::bit_cast<std::uint32_t>(pendingSeconds_)) {
        pendingCount_ += count;
        return;
    }
    WritePendingSpan();
    pendingSeconds_ = seconds;
    pendingCount_ = count;
}

void RecordingWriter::AddAnswer(const Recording::Answer& a) {
    // A name the reader would refuse stands for a fault in a service, not for a player's game.
    assert(IsName(a.answer.service) && IsName(a.answer.event));
    if (!IsName(a.answer.service) || !IsName(a.answer.event)) {
        full_ = true;
        return;
    }
    std::string line = "answer " + std::to_string(a.frame) + " " + a.answer.service + " " + a.answer.event + " " +
                       std::to_string(a.answer.number) + " " + Hex(a.answer.text) + "\n";
    if (line.size() > kLongestLine) {
        full_ = true;
        return;
    }
    Write(line);
}

void RecordingWriter::AddReading(const Recording::Reading& c) {
    Write("clock " + std::to_string(c.frame) + " " + std::to_string(c.utcMilliseconds) + " " +
          std::to_string(c.offsetMinutes) + "\n");
}

void RecordingWriter::AddEvent(const Recording::Event& e) {
    Write("event " + std::to_string(e.frame) + " " + std::string(EventName(e.event)) + " " + Bits(e.event.position.x) +
          " " + Bits(e.event.position.y) + "\n");
}

ReplayError RecordingWriter::Flush() {
    if (fd_ < 0) return ReplayError::WriteFailed;
    WritePendingSpan();
    WriteOut();
    return failed_ ? ReplayError::WriteFailed : ReplayError::None;
}

ReplayError RecordingWriter::Finish(const std::optional<EndState>& end) {
    if (fd_ < 0) return ReplayError::WriteFailed;
    WritePendingSpan();
    if (end && !full_) {
        char line[96];
        std::snprintf(line, sizeof line, "end frames %" PRId64 " score %d state %016" PRIx64 "\n", end->frames,
                      end->score, end->stateHash);
        Write(line);
    }
    // Durable before it takes the old file's place, so a crash cannot leave an empty file there.
    WriteOut();
    if (!failed_ && ::fsync(fd_) != 0) failed_ = true;
    if (::close(fd_) != 0) failed_ = true;
    fd_ = -1;
    if (failed_) return ReplayError::WriteFailed;
    std::error_code ec;
    std::filesystem::rename(partial_, file_, ec);
    return ec ? ReplayError::WriteFailed : ReplayError::None;
}

}  // namespace flonkit
