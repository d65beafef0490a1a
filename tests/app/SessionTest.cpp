#include <algorithm>
#include <filesystem>
#include <bit>
#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "app/Replay.h"
#include "app/Session.h"
#include "support/TempDir.h"
#include "support/WebBuild.h"

namespace {

using testing_support::TempDir;

// A headless session of the bot playing `runs` runs.
flonkit::SessionOptions BotSession(int runs, std::uint64_t seed) {
    flonkit::SessionOptions o;
    o.headless = true;
    o.autoplay = true;
    o.runs = runs;
    o.seed = seed;
    return o;
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// `text` without the first of its lines that begins with `start` (not the first line).
std::string WithoutLine(std::string text, const std::string& start) {
    if (std::size_t at = text.find("\n" + start); at != std::string::npos)
        text.erase(at + 1, text.find('\n', at + 1) - at);
    return text;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    if (std::size_t at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(Replays, ARecordedSessionReplaysToTheSameStateToTheBit) {
    TempDir temp("flonkit-session");
    auto dir = temp.path / "data";
    auto file = temp.path / "rec";
    flonkit::SessionOptions record = BotSession(3, 11);
    record.dataDir = dir;
    record.record = file;
    flonkit::SessionSummary first;
    ASSERT_EQ(flonkit::RunSession(record, &first), 0);
    EXPECT_EQ(first.runs, 3);

    flonkit::SessionOptions replay;
    replay.headless = true;
    replay.replay = file;
    replay.dataDir = dir;
    flonkit::SessionSummary again;
    ASSERT_EQ(flonkit::RunSession(replay, &again), 0);
    EXPECT_EQ(again.runs, first.runs);
    EXPECT_EQ(again.score, first.score);
    EXPECT_EQ(again.gems, first.gems);
    EXPECT_EQ(again.frames, first.frames);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(again.ballX), std::bit_cast<std::uint32_t>(first.ballX));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(again.ballY), std::bit_cast<std::uint32_t>(first.ballY));
    EXPECT_EQ(again.stateHash, first.stateHash);
}

TEST(Replays, AShortFirstRunReplaysWithTheClockItStartedWith) {
    // The services read the clock before the recording starts; the advert's 46 s count from
    // that first reading. Replayed without it, the first game over came "46 s after the epoch"
    // and showed an interstitial that locked the buttons the bot had pressed.
    for (std::uint64_t seed : {2u, 4u}) {
        SCOPED_TRACE(seed);
        TempDir temp("flonkit-session");
        flonkit::SessionOptions record = BotSession(1, seed);
        record.dataDir = temp.path / "data";
        record.record = temp.path / "rec";
        flonkit::SessionSummary first;
        ASSERT_EQ(flonkit::RunSession(record, &first), 0);
        ASSERT_LT(first.simSeconds, 46) << "the case needs a game over before the first advert is due";
        EXPECT_NE(ReadText(record.record).find("\nclock 0 "), std::string::npos) << "the reading before the first frame";
        flonkit::SessionOptions replay;
        replay.headless = true;
        replay.replay = record.record;
        replay.dataDir = temp.path / "again";
        flonkit::SessionSummary again;
        ASSERT_EQ(flonkit::RunSession(replay, &again), 0);
        EXPECT_EQ(again.stateHash, first.stateHash);
    }
}

TEST(Replays, ARecordingProvesWhereItEnded) {
    SKIP_WITHOUT(testing_support::kNoStderrCapture);
    TempDir temp("flonkit-session");
    auto file = temp.path / "proof";
    flonkit::SessionOptions record = BotSession(2, 11);
    record.record = file;
    ASSERT_EQ(flonkit::RunSession(record), 0);
    EXPECT_FALSE(std::filesystem::exists(flonkit::PartialPath(file))) << "the finished recording took its place";
    const std::string recorded = ReadText(file);

    struct Case {
        const char* what;
        std::string text;
        int exitCode;
        std::vector<std::string> said;  // on the terminal
    };
    const Case cases[] = {
        {"as recorded", recorded, 0, {}},
        {"edited to another seed", Replaced(recorded, "\nseed 11\n", "\nseed 12\n"), 3,
         {"recorded: frames", "replayed: frames"}},
        {"a tap cut out", WithoutLine(recorded, "event "), 3, {"recorded: frames", "replayed: frames"}},
        {"cut before its end (a killed session)", WithoutLine(recorded, "end "), 0, {"incomplete"}},
        {"cut before its frames", WithoutLine(recorded, "span "), 2, {"outside what a session produces"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::ofstream out(file, std::ios::binary);
            out << c.text;
        }
        flonkit::SessionOptions replay;
        replay.headless = true;
        replay.replay = file;
        testing::internal::CaptureStderr();
        int code = flonkit::RunSession(replay);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, c.exitCode) << said;
        for (const std::string& words : c.said) EXPECT_NE(said.find(words), std::string::npos) << said;
        if (c.said.empty()) {
            EXPECT_EQ(said, "");
        }
    }
}

TEST(Replays, ARecordingThatCannotBeWrittenStopsTheSessionBeforeItRuns) {
    SKIP_WITHOUT(testing_support::kNoStderrCapture);
    TempDir temp("flonkit-session");
    auto notAFolder = temp.path / "plain";
    {
        std::ofstream out(notAFolder);
    }
    flonkit::SessionOptions o = BotSession(500, 1);  // minutes of play, were it to run
    o.record = notAFolder / "rec";
    flonkit::SessionSummary s;
    testing::internal::CaptureStderr();
    EXPECT_EQ(flonkit::RunSession(o, &s), 1);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot record to"), std::string::npos) << said;
    EXPECT_EQ(s.runs, 0);
}

TEST(Replays, ADamagedRecordingIsRefusedWithItsLine) {
    SKIP_WITHOUT(testing_support::kNoStderrCapture);
    TempDir temp("flonkit-session");
    auto file = temp.path / "bad";
    {
        std::ofstream out(file);
        out << "flonkit-replay 1\nseed 3\nevent 12 down zz 00000000\n";
    }
    flonkit::Recording r;
    int line = 0;
    EXPECT_EQ(flonkit::LoadRecording(file, r, &line), flonkit::ReplayError::Malformed);
    EXPECT_EQ(line, 3);
    {
        std::ofstream out(file);
        out << "something else\n";
    }
    EXPECT_EQ(flonkit::LoadRecording(file, r, &line), flonkit::ReplayError::NotARecording);

    // On the terminal: the line where there is one, none for a file refused before its first.
    struct Said {
        std::filesystem::path file;
        const char* words;
    };
    for (const Said& c : {Said{file, "does not begin like a recording (line 1)\n"},
                          Said{std::filesystem::temp_directory_path(), "it is not a regular file\n"}}) {
        flonkit::SessionOptions replay;
        replay.headless = true;
        replay.replay = c.file;
        testing::internal::CaptureStderr();
        EXPECT_EQ(flonkit::RunSession(replay), 2);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.words), std::string::npos) << said;
    }
}

TEST(Bot, PlaysWellAndEveryRunEnds) {
    TempDir temp("flonkit-session");
    auto dir = temp.path / "bot";
    flonkit::SessionOptions o;
    o.headless = true;
    o.autoplay = true;
    o.runs = 30;
    o.seed = 5;
    o.dataDir = dir;
    flonkit::SessionSummary s;
    ASSERT_EQ(flonkit::RunSession(o, &s), 0);
    EXPECT_EQ(s.runs, 30) << "every run ended";
    EXPECT_GE(s.medianScore, 15);
}

// Everything the game was given besides taps replays too: the clock, and the services' answers.
// A third launch meets the rate dialog, and the bot's long runs meet interstitials and take
// extra lives for rewarded videos.
TEST(Replays, ASessionWithTheServicesReplaysToTheSameState) {
    TempDir temp("flonkit-session");
    auto dir = temp.path / "services";
    auto file = temp.path / "services-rec";
    for (std::uint64_t launch : {1, 2}) {
        flonkit::SessionOptions before = BotSession(1, launch);
        before.dataDir = dir;
        ASSERT_EQ(flonkit::RunSession(before), 0);
    }
    flonkit::SessionOptions record = BotSession(4, 3);
    record.dataDir = dir;
    record.record = file;
    flonkit::SessionSummary recorded;
    ASSERT_EQ(flonkit::RunSession(record, &recorded), 0);
    std::string text = ReadText(file);
    for (const char* given : {"\nclock ", " popups rate.closed ", " ads interstitial.opened ", " ads rewarded.rewarded ",
                              " games score.reported "})
        EXPECT_NE(text.find(given), std::string::npos) << "the recording holds no" << given;

    flonkit::SessionOptions replay;
    replay.headless = true;
    replay.replay = file;
    flonkit::SessionSummary replayed;
    EXPECT_EQ(flonkit::RunSession(replay, &replayed), 0);
    EXPECT_EQ(replayed.stateHash, recorded.stateHash);
    EXPECT_EQ(replayed.frames, recorded.frames);
    EXPECT_EQ(replayed.gems, recorded.gems);

    // Without the services' answers the same input is another game.
    std::string silent;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("answer ", 0) != 0) silent += line + "\n";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << silent;
    EXPECT_EQ(flonkit::RunSession(replay, &replayed), 3);
    EXPECT_NE(replayed.stateHash, recorded.stateHash);
}

// The browser steps a session from its own loop, once an animation frame, and may call once
// more after the session said it was done: that call runs no frame, and the session ends as
// its own loop would have ended it. Its options are gone by then, as the stack that made it is.
TEST(Sessions, ASessionSteppedFromOutsideEndsAsItsOwnLoopEndsIt) {
    TempDir temp("flonkit-session");
    flonkit::SessionOptions looped = BotSession(2, 7);
    looped.dataDir = temp.path / "looped";
    flonkit::SessionSummary own;
    ASSERT_EQ(flonkit::RunSession(looped, &own), 0);

    std::unique_ptr<flonkit::Session> session;
    {
        flonkit::SessionOptions stepped = BotSession(2, 7);
        stepped.dataDir = temp.path / "stepped";
        session = std::make_unique<flonkit::Session>(stepped);
    }
    ASSERT_TRUE(session->Start());
    while (session->Step()) {
    }
    EXPECT_FALSE(session->Step());
    flonkit::SessionSummary outside;
    ASSERT_EQ(session->Finish(&outside), 0);
    EXPECT_EQ(outside.runs, 2);
    EXPECT_EQ(outside.frames, own.frames);
    EXPECT_EQ(outside.stateHash, own.stateHash);
}

// The state trace holds each frame's state hash and what changed of every object since the
// frame before: rebuilt frame by frame from those changes, the objects hash (as the state hash
// does: name, active byte, the bits of the pose) to the hash written beside them, and the last
// is the summary's.
TEST(StateTraces, EveryFrameRebuildsToTheStateHashWrittenBesideIt) {
    TempDir temp("flonkit-session");
    flonkit::SessionOptions o = BotSession(1, 2);
    o.quitAfter = 20;
    o.dataDir = temp.path / "data";
    o.stateTrace = temp.path / "trace";
    flonkit::SessionSummary summary;
    ASSERT_EQ(flonkit::RunSession(o, &summary), 0);

    struct Entry {
        std::string name;
        bool active = false;
        std::uint32_t pose[10] = {};
    };
    auto hash = [](const std::vector<Entry>& entries) {
        std::uint64_t h = 1469598103934665603ULL;
        auto bytes = [&](const void* p, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ULL;
        };
        for (const Entry& e : entries) {
            bytes(e.name.data(), e.name.size());
            bytes(&e.active, 1);
            for (std::uint32_t bits : e.pose) bytes(&bits, sizeof bits);
        }
        return h;
    };
    std::ifstream in(o.stateTrace);
    std::vector<Entry> objects;
    std::string line;
    std::int64_t frames = 0;
    std::uint64_t written = 0;
    bool haveFrame = false;
    int mismatches = 0;
    auto checkFrame = [&] {
        if (haveFrame && hash(objects) != written && mismatches++ < 3) ADD_FAILURE() << "frame " << frames;
    };
    while (std::getline(in, line)) {
        std::istringstream words(line);
        if (line.starts_with("frame ")) {
            checkFrame();
            std::string frameWord, stateWord, hex;
            std::int64_t frame = 0;
            words >> frameWord >> frame >> stateWord >> hex;
            EXPECT_EQ(frame, frames + 1);
            frames = frame;
            written = std::stoull(hex, nullptr, 16);
            haveFrame = true;
            continue;
        }
        std::size_t place = 0;
        words >> place;
        if (line.ends_with(" end") && std::count(line.begin(), line.end(), ' ') == 1) {
            objects.resize(place);
            continue;
        }
        ASSERT_LE(place, objects.size()) << line;
        if (place == objects.size()) objects.emplace_back();
        Entry& e = objects[place];
        int active = 0;
        words >> active;
        e.active = active != 0;
        for (std::uint32_t& bits : e.pose) words >> std::hex >> bits;
        words.get();  // the space before the name, which may hold spaces itself
        std::getline(words, e.name);
        ASSERT_FALSE(words.fail()) << line;
    }
    checkFrame();
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(frames, summary.frames);
    EXPECT_EQ(written, summary.stateHash);
    EXPECT_GT(objects.size(), 100u);
}
