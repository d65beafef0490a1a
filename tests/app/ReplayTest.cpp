#include "app/Replay.h"
#include "support/TempDir.h"
#include "support/WebBuild.h"
#include "tests/engine/ui/UiTestSupport.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

using flonkit::ReplayError;
using testing_support::TempDir;

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

const std::string kHeader = "flonkit-replay 2\nseed 3\nframe 3c088889\n";  // lines 1 to 3
const std::string kTap = " down 43870000 43f00000\n";

}  // namespace

TEST(RecordingsRefused, EveryValueASessionCannotProduceNamesItsLine) {
    TempDir temp("flonkit-replay");
    struct Case {
        const char* what;
        std::string text;
        ReplayError error;
        int line;
    };
    const Case cases[] = {
        {"a seed with letters after it", "flonkit-replay 2\nseed 3abc\n", ReplayError::Malformed, 2},
        {"a seed past 64 bits", "flonkit-replay 2\nseed 18446744073709551616\n", ReplayError::OutOfRange, 2},
        {"a negative seed", "flonkit-replay 2\nseed -1\n", ReplayError::Malformed, 2},
        {"a seed given twice", "flonkit-replay 2\nseed 3\nseed 4\n", ReplayError::Malformed, 3},
        {"two spaces", "flonkit-replay 2\nseed  3\n", ReplayError::Malformed, 2},
        {"an infinite usual frame", "flonkit-replay 2\nseed 3\nframe 7f800000\n", ReplayError::OutOfRange, 3},
        {"the largest float as a frame", "flonkit-replay 2\nseed 3\nframe 7f7fffff\n", ReplayError::OutOfRange, 3},
        {"a NaN frame", "flonkit-replay 2\nseed 3\nframe 7fc00000\n", ReplayError::OutOfRange, 3},
        {"an infinite frame", kHeader + "7f800000\n", ReplayError::OutOfRange, 4},
        {"a frame of minus one second", kHeader + "bf800000\n", ReplayError::OutOfRange, 4},
        {"a frame of no time", kHeader + "00000000\n", ReplayError::OutOfRange, 4},
        {"a frame over an hour", kHeader + "45a8c000\n", ReplayError::OutOfRange, 4},  // 5400 s
        {"a span of no frames", kHeader + "span 0 3c088889\n", ReplayError::OutOfRange, 4},
        {"a span of the largest int64", kHeader + "span 9223372036854775807 3c088889\n", ReplayError::OutOfRange, 4},
        {"spans past the most frames", kHeader + "span 999999999 3c088889\nspan 2 3c088889\n", ReplayError::OutOfRange,
         5},
        {"a frame count of the largest int64 (old format)",
         "flonkit-replay 1\nseed 3\nframe 3c088889\nframes 9223372036854775807\n", ReplayError::OutOfRange, 4},
        {"an old lengths block cut short", "flonkit-replay 1\nseed 3\nframe 3c088889\nframes 9\nlengths 5\n3c088889\n",
         ReplayError::Malformed, 7},
        {"a setting past int32", kHeader + "setting int 6b 99999999999\n", ReplayError::OutOfRange, 4},
        {"a NaN setting", kHeader + "setting float 6b 7fc00000\n", ReplayError::OutOfRange, 4},
        {"a setting of an unknown kind", kHeader + "setting bool 6b 1\n", ReplayError::Malformed, 4},
        {"an event before the first frame", kHeader + "event 0" + kTap, ReplayError::OutOfRange, 4},
        {"an event past the most frames", kHeader + "event 1000000001" + kTap, ReplayError::OutOfRange, 4},
        {"an event at an infinite place", kHeader + "event 5 down 7f800000 43f00000\n", ReplayError::OutOfRange, 4},
        {"an event at the largest float", kHeader + "event 5 up 43870000 7f7fffff\n", ReplayError::OutOfRange, 4},
        {"a back key with a place", kHeader + "event 5 back 3f800000 00000000\n", ReplayError::OutOfRange, 4},
        {"a key with a place", kHeader + "event 5 key-up 00000000 3f800000\n", ReplayError::OutOfRange, 4},
        {"a key of no name", kHeader + "event 5 key- 00000000 00000000\n", ReplayError::Malformed, 4},
        {"a wheel turned sideways", kHeader + "event 5 wheel 3f800000 3f800000\n", ReplayError::OutOfRange, 4},
        {"a wheel turned further than any", kHeader + "event 5 wheel 7f800000 00000000\n", ReplayError::OutOfRange, 4},
        {"a move far off the window", kHeader + "event 5 move 43870000 7f7fffff\n", ReplayError::OutOfRange, 4},
        {"events going backwards", kHeader + "event 9" + kTap + "event 5" + kTap, ReplayError::OutOfRange, 5},
        {"an unknown event", kHeader + "event 5 jump 00000000 00000000\n", ReplayError::Malformed, 4},
        {"an event with a word too many", kHeader + "event 5 down 43870000 43f00000 1\n", ReplayError::Malformed, 4},
        {"an end that is not the frames'", kHeader + "span 10 3c088889\nend frames 11 score 3 state 0123456789abcdef\n",
         ReplayError::OutOfRange, 5},
        {"an end before an event of a later frame",
         kHeader + "span 3 3c088889\nevent 4" + kTap + "end frames 3 score 0 state 0123456789abcdef\n",
         ReplayError::OutOfRange, 6},
        {"a negative score", kHeader + "end frames 0 score -1 state 0123456789abcdef\n", ReplayError::OutOfRange, 4},
        {"a short state", kHeader + "end frames 0 score 0 state 0123\n", ReplayError::Malformed, 4},
        {"a line after the end", kHeader + "end frames 0 score 0 state 0123456789abcdef\n3c088889\n",
         ReplayError::Malformed, 5},
        {"no seed", "flonkit-replay 2\nframe 3c088889\n", ReplayError::Malformed, 3},
        {"a line longer than any", kHeader + std::string(flonkit::kLongestLine + 1, '0') + "\n",
         ReplayError::LineTooLong, 4},
        {"a first line that never ends", std::string(flonkit::kLongestLine + 1, 'x'), ReplayError::LineTooLong, 1},
        {"a byte that is no text", kHeader + "\xff\n", ReplayError::Malformed, 4},
        {"a zero byte in a line", kHeader + std::string("3c088889\0", 9) + "\n", ReplayError::Malformed, 4},
        {"another kind of file", "something else\n", ReplayError::NotARecording, 1},
        {"an empty file", "", ReplayError::NotARecording, 1},
    };
    auto file = temp.path / "hostile";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(file, c.text);
        flonkit::Recording r;
        int line = -1;
        EXPECT_EQ(flonkit::LoadRecording(file, r, &line), c.error) << flonkit::Describe(flonkit::LoadRecording(file, r));
        EXPECT_EQ(line, c.line);
        // The same text handed over in memory is refused alike.
        int textLine = -1;
        EXPECT_EQ(flonkit::ParseRecording(c.text, r, &textLine), c.error);
        EXPECT_EQ(textLine, c.line);
    }
}

TEST(RecordingsRefused, OnlyRegularFilesOfARecordingsSizeAreRead) {
    SKIP_WITHOUT(testing_support::kNoSpecialFiles);
    TempDir temp("flonkit-replay");
    auto fifo = temp.path / "fifo";
    auto folder = temp.path / "folder";
    auto huge = temp.path / "huge";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // nobody writes into it: reading would wait for ever
    std::filesystem::create_directory(folder);
    WriteText(huge, kHeader);
    std::filesystem::resize_file(huge, flonkit::kLargestRecording + 1);  // sparse: no disk taken
    struct Case {
        std::filesystem::path file;
        ReplayError error;
    };
    for (const auto& [file, error] : {Case{"/dev/zero", ReplayError::NotAFile}, {fifo, ReplayError::NotAFile},
                                      {folder, ReplayError::NotAFile}, {huge, ReplayError::TooLarge},
                                      {temp.path / "missing", ReplayError::CannotOpen}}) {
        SCOPED_TRACE(file);
        flonkit::Recording r;
        int line = -1;
        EXPECT_EQ(flonkit::LoadRecording(file, r, &line), error);
        EXPECT_EQ(line, 0);
    }
}

TEST(RecordingsRead, FrameLengthsComeBackPerFrameAndOldRecordingsLoadWithoutAnEnd) {
    TempDir temp("flonkit-replay");
    auto file = temp.path / "read";
    // Windowed frames, one line each, then a run of equal ones.
    const std::string text =
        kHeader + "3c000000\nspan 3 3c088889\nevent 2" + kTap + "end frames 4 score 2 state 00000000000000ff\n";
    WriteText(file, text);
    flonkit::Recording fromFile, fromText;
    ASSERT_EQ(flonkit::LoadRecording(file, fromFile), ReplayError::None);
    ASSERT_EQ(flonkit::ParseRecording(text, fromText), ReplayError::None);
    for (const flonkit::Recording* read : {&fromFile, &fromText}) {
        EXPECT_EQ(read->Frames(), 4);
        EXPECT_EQ(read->FrameLength(1), std::bit_cast<float>(0x3c000000u));
        EXPECT_EQ(read->FrameLength(4), std::bit_cast<float>(0x3c088889u));
        EXPECT_EQ(read->events.size(), 1u);
        EXPECT_EQ(read->end, (flonkit::EndState{4, 2, 0xff}));
    }
    flonkit::Recording r;

    // Killed in the middle of a write: the unfinished line is no part of the recording.
    WriteText(file, kHeader + "span 3 3c088889\nend frames 3 sco");
    ASSERT_EQ(flonkit::LoadRecording(file, r), ReplayError::None);
    EXPECT_EQ(r.Frames(), 3);
    EXPECT_FALSE(r.end);

    // The old format: the frame count first, lengths for the first frames only, no end.
    WriteText(file, "flonkit-replay 1\nseed 3\nframe 3c088889\nframes 50\nevent 2" + kTap +
                        "lengths 2\n3c000000\n3c800000\n");
    ASSERT_EQ(flonkit::LoadRecording(file, r), ReplayError::None);
    EXPECT_EQ(r.Frames(), 50);
    EXPECT_EQ(r.FrameLength(2), std::bit_cast<float>(0x3c800000u));
    EXPECT_EQ(r.FrameLength(3), r.frameSeconds);
    EXPECT_EQ(r.events.size(), 1u);
    EXPECT_FALSE(r.end) << "an old recording cannot prove where it ended";
}

namespace {

flonkit::Recording SmallSession() {
    flonkit::Recording r;
    r.seed = 7;
    r.settings = {{"GemCount", std::int32_t{12}}, {"name", std::string("a b\n")}};
    return r;
}

}  // namespace

TEST(RecordingWriter, StreamsIntoAPartialFileAndReplacesTheOldOneOnlyWhenComplete) {
    TempDir temp("flonkit-replay");
    auto file = temp.path / "stream";
    WriteText(file, "the old recording\n");
    {
        flonkit::RecordingWriter writer;
        ASSERT_EQ(writer.Open(file), ReplayError::None);
        ASSERT_EQ(writer.WriteHeader(SmallSession()), ReplayError::None);
        writer.AddFrames(1, 0.01f);
        writer.AddEvent({1, {engine::InputEvent::Kind::PointerDown, {270, 480}}});
        writer.AddFrames(5, 1.0f / 120);
        ASSERT_EQ(writer.Flush(), ReplayError::None);

        // What a session killed now leaves: everything up to the flush, without its end.
        flonkit::Recording so_far;
        ASSERT_EQ(flonkit::LoadRecording(flonkit::PartialPath(file), so_far), ReplayError::None);
        EXPECT_EQ(so_far.seed, 7u);
        EXPECT_EQ(so_far.settings, SmallSession().settings);
        EXPECT_EQ(so_far.Frames(), 6);
        EXPECT_EQ(so_far.events.size(), 1u);
        EXPECT_FALSE(so_far.end);
        EXPECT_EQ(ReadText(file), "the old recording\n");

        writer.AddFrames(2, 1.0f / 120);
        ASSERT_EQ(writer.Finish(flonkit::EndState{8, 3, 0xabc}), ReplayError::None);
    }
    flonkit::Recording done;
    ASSERT_EQ(flonkit::LoadRecording(file, done), ReplayError::None);
    EXPECT_EQ(done.Frames(), 8);
    ASSERT_TRUE(done.end);
    EXPECT_EQ(*done.end, (flonkit::EndState{8, 3, 0xabc}));
    EXPECT_FALSE(std::filesystem::exists(flonkit::PartialPath(file)));
}

TEST(RecordingWriter, AFailedWriteLeavesTheOldRecordingAsItWas) {
    SKIP_WITHOUT(testing_support::kNoFileSizeLimit);
    TempDir temp("flonkit-replay");
    auto file = temp.path / "full";
    WriteText(file, "the old recording\n");
    // The disk fills up: past a few kilobytes every write of this process fails.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ReplayError finished = ReplayError::None;
    {
        flonkit::RecordingWriter writer;
        ASSERT_EQ(writer.Open(file), ReplayError::None);
        writer.WriteHeader(SmallSession());
        for (int frame = 1; frame <= 2000; ++frame) {
            writer.AddFrames(1, 0.008f + static_cast<float>(frame % 7) * 1e-4f);
            if (frame % 100 == 0) writer.Flush();
        }
        EXPECT_TRUE(writer.Failed());
        finished = writer.Finish(flonkit::EndState{2000, 0, 1});
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(finished, ReplayError::WriteFailed);
    EXPECT_EQ(ReadText(file), "the old recording\n");
}

TEST(RecordingWriter, APathThatCannotBeWrittenIsRefusedAtOpen) {
    TempDir temp("flonkit-replay");
    auto notAFolder = temp.path / "plain";
    WriteText(notAFolder, "x");
    auto folder = temp.path / "dir";
    std::filesystem::create_directory(folder);
    for (const auto& path : {notAFolder / "rec", folder}) {
        SCOPED_TRACE(path);
        flonkit::RecordingWriter writer;
        std::string why;
        EXPECT_EQ(writer.Open(path, &why), ReplayError::CannotOpen);
        EXPECT_FALSE(why.empty());
    }
}

namespace {

// A menu of two buttons that move a marker, over a list that scrolls: what the keys, a drag
// and the wheel do shows in the state hash.
struct KeyedMenu {
    explicit KeyedMenu(ui_test::UiWorld& w) : list(w) {
        auto& menu = w.Screen("Menu", 1);
        auto& marker = w.GetScene().CreateObject("Marker");
        for (int i = 0; i < 2; ++i) {
            w.Button(menu, "Step" + std::to_string(i), ui_test::Centered({120, 60}, {-100.0f + 200 * i, 400}), &clicks)
                .AddListener([&marker, i] {
                    engine::Vector3 p = marker.GetTransform().LocalPosition();
                    marker.GetTransform().SetLocalPosition({p.x + (i ? 1.0f : -1.0f), p.y, p.z});
                });
        }
    }
    ui_test::ListScene list;
    int clicks = 0;
};

}  // namespace

TEST(Replays, KeysDragsAndTheWheelReplayToTheSameState) {
    TempDir temp("flonkit-replay");
    auto file = temp.path / "keys";
    std::uint64_t played = 0;
    {
        ui_test::UiWorld w;
        KeyedMenu menu(w);
        flonkit::Recording r;
        flonkit::InputNotes notes;
        w.sim.beforeFrame = [&](std::int64_t frame) {
            notes.Note(w.sim.GetEngine(), frame, r.events);
            r.AddFrames(1, w.sim.Config().frameSeconds);
        };
        for (engine::Key k : {engine::Key::Down, engine::Key::Right, engine::Key::Submit, engine::Key::Submit,
                              engine::Key::Left, engine::Key::Submit, engine::Key::Pause, engine::Key::Back}) {
            w.Press(k);
            w.sim.Step(3);
        }
        engine::Vector2 at = w.CenterOf(menu.list.buttons[2]->Object());
        w.Drag(at, at + engine::Vector2{0, 150});
        w.sim.Step(60);  // the list glides on
        w.sim.MovePointer(at - engine::Vector2{0, 60});
        w.sim.Scroll(-1.5f);
        w.sim.Step(5);
        played = w.sim.StateHash();
        r.end = flonkit::EndState{r.Frames(), 0, played};
        ASSERT_EQ(flonkit::SaveRecording(r, file), ReplayError::None);
    }
    flonkit::Recording r;
    ASSERT_EQ(flonkit::LoadRecording(file, r), ReplayError::None);
    auto replay = [&](bool withKeys) {
        ui_test::UiWorld w;
        KeyedMenu menu(w);
        for (const flonkit::Recording::Event& e : r.events)
            if (withKeys || e.event.kind != engine::InputEvent::Kind::Key) w.sim.Schedule(e.frame, e.event);
        for (std::int64_t f = 1; f <= r.Frames(); ++f) w.sim.StepFrame(r.FrameLength(f));
        return w.sim.StateHash();
    };
    EXPECT_EQ(replay(true), played);
    EXPECT_NE(replay(false), played) << "the keys made a difference to replay";
    std::string text = ReadText(file);
    for (const char* word : {" key-down ", " key-right ", " key-submit ", " key-left ", " key-pause ", " back ", " move ",
                             " wheel "})
        EXPECT_NE(text.find(word), std::string::npos) << word;
}
