#include <filesystem>
#include <bit>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/Replay.h"
#include "app/Session.h"

namespace {

std::filesystem::path Temp(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("flonkit-session-" + name + "-" + std::to_string(::getpid()));
}

}  // namespace

TEST(Replays, ARecordedSessionReplaysToTheSameStateToTheBit) {
    auto dir = Temp("data");
    auto file = Temp("rec");
    std::filesystem::remove_all(dir);
    flonkit::SessionOptions record;
    record.headless = true;
    record.autoplay = true;
    record.runs = 3;
    record.seed = 11;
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
    std::filesystem::remove_all(dir);
    std::filesystem::remove(file);
}

TEST(Replays, ADamagedRecordingIsRefusedWithItsLine) {
    auto file = Temp("bad");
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
    std::filesystem::remove(file);
}

TEST(Bot, PlaysWellAndEveryRunEnds) {
    auto dir = Temp("bot");
    std::filesystem::remove_all(dir);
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
    std::filesystem::remove_all(dir);
}
