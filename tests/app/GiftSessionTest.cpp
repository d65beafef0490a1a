// A session that opens a gift, recorded with the time server's answer, replays to the same
// state without any server.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/Session.h"
#include "support/TempDir.h"
#include "support/TimeServer.h"
#include "support/WebBuild.h"

namespace {

TEST(Replays, ASessionThatOpensAGiftReplaysToTheSameState) {
    SKIP_WITHOUT(testing_support::kNoUdp);
    testing_support::TempDir temp("flonkit-gift");
    // 2030: well past the first gift's wait on any made-up or real calendar before it.
    testing_support::TimeServer server(testing_support::NtpReply(4102444800u, 0));
    auto tour = temp.path / "gift.tour";
    // A headless session runs far faster than the clock on the wall, and the server answers in
    // wall time: ten minutes of game time leave it ample time to.
    std::ofstream(tour) << "until HomeCanvas\nwait 16\npress HomeCanvas GiftButton\nwait 600\ntap\nwait 1.5\ntap\nwait 1.5\n";
    auto file = temp.path / "rec";

    flonkit::SessionOptions record;
    record.headless = true;
    record.seed = 5;
    record.dataDir = temp.path / "data";
    record.record = file;
    record.tour = tour;
    record.config.networkTime = {.host = "127.0.0.1", .port = server.port};
    flonkit::SessionSummary recorded;
    ASSERT_EQ(flonkit::RunSession(record, &recorded), 0);
    EXPECT_GE(recorded.gems, 75) << "the gift was opened and paid";
    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find(" net time 1 "), std::string::npos) << "the recording holds the server's answer";

    flonkit::SessionOptions replay;
    replay.headless = true;
    replay.replay = file;
    replay.dataDir = temp.path / "again";
    flonkit::SessionSummary replayed;
    ASSERT_EQ(flonkit::RunSession(replay, &replayed), 0);
    EXPECT_EQ(replayed.gems, recorded.gems);
    EXPECT_EQ(replayed.frames, recorded.frames);
    EXPECT_EQ(replayed.stateHash, recorded.stateHash);
}

}  // namespace
