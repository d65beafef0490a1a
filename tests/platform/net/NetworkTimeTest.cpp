// The desktop network time against real servers on loopback: a small one of ours that gives
// exact replies (or none), and chrony's daemon serving the time as a real server does.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Simulation.h"
#include "game/core/Helpers.h"
#include "platform/net/DesktopNetworkTime.h"
#include "platform/net/ScriptedNetworkTime.h"
#include "support/TempDir.h"
#include "support/TimeServer.h"
#include "support/WebBuild.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using platform::NetworkTimeFailure;
using platform::NetworkTimeReply;
using Steady = std::chrono::steady_clock;
using testing_support::NtpReply;
using testing_support::TimeServer;

constexpr std::uint32_t k2024 = 3913056000u;  // seconds from 1900 to 2024

platform::DesktopNetworkTimeConfig Config(std::string host, int port) {
    return {.host = std::move(host), .port = port, .readReply = &flonkit::Helpers::NtpReplyTime};
}

// A headless engine with the desktop service; frames run while a query waits, in real time.
struct Game {
    explicit Game(platform::DesktopNetworkTimeConfig config)
        : net(sim.GetEngine().AddSystem<platform::DesktopNetworkTime>(sim.GetEngine(), std::move(config))) {}

    // The reply of one query and the longest a frame waited for anything.
    NetworkTimeReply Ask(std::chrono::milliseconds patience = 5s) {
        std::int64_t handle = net.Query();
        auto until = Steady::now() + patience;
        while (Steady::now() < until) {
            auto before = Steady::now();
            sim.Step(1);
            longestFrame = std::max(longestFrame, Steady::now() - before);
            if (auto reply = net.TakeReply(handle)) return *reply;
            std::this_thread::sleep_for(2ms);
        }
        ADD_FAILURE() << "no answer at all within " << patience.count() << " ms";
        return {};
    }

    engine::Simulation sim;
    platform::DesktopNetworkTime& net;
    Steady::duration longestFrame{};
};

TEST(DesktopNetworkTime, ReadsTheServersReplyAsItComes) {
    SKIP_WITHOUT(testing_support::kNoUdp);
    std::vector<std::uint8_t> shortReply = NtpReply(k2024, 0);
    shortReply.resize(44);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> reply;
        engine::DateTime time;
    };
    for (const auto& c : {Case{"2024 and a half second", NtpReply(k2024, 0x80000000u), engine::MakeDate(2024, 1, 1, 0, 0, 0, 500)},
                          Case{"the largest fraction", NtpReply(k2024, 0xFFFFFFFFu), engine::MakeDate(2024, 1, 1, 0, 0, 0, 999)},
                          Case{"a short reply", shortReply, engine::MakeDate(2024, 1, 1)},
                          Case{"an empty reply", {}, engine::MakeDate(1900, 1, 1)}}) {
        SCOPED_TRACE(c.name);
        TimeServer server(c.reply);
        Game g(Config("127.0.0.1", server.port));
        NetworkTimeReply reply = g.Ask();
        EXPECT_EQ(reply.failure, NetworkTimeFailure::None);
        EXPECT_EQ(reply.time, c.time);
        auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u) << "one request a query";
        std::vector<std::uint8_t> expected(48, 0);
        expected[0] = 0x1B;
        EXPECT_EQ(requests[0], expected) << "48 bytes: a version 3 client's, the rest zero";
    }
}

TEST(DesktopNetworkTime, LocalhostIsLookedUpForIPv4) {
    SKIP_WITHOUT(testing_support::kNoUdp);
    TimeServer server(NtpReply(k2024, 0));
    Game g(Config("localhost", server.port));
    EXPECT_EQ(g.Ask().time, engine::MakeDate(2024, 1, 1));
}

TEST(DesktopNetworkTime, NoServerConfiguredAsksNothingAndFailsAtOnce) {
    SKIP_WITHOUT(testing_support::kNoUdp);
    Game g(Config("", 123));
    std::int64_t handle = g.net.Query();
    g.sim.Step(1);
    auto reply = g.net.TakeReply(handle);
    ASSERT_TRUE(reply.has_value()) << "answered at the next frame";
    EXPECT_EQ(reply->failure, NetworkTimeFailure::NoServer);
    EXPECT_EQ(reply->time, engine::kMinDate);
}

TEST(DesktopNetworkTime, NoReplyWithinThreeSecondsIsAFailureAndNoFrameWaitsForIt) {
    SKIP_WITHOUT(testing_support::kNoUdp);
    TimeServer server(std::nullopt);
    Game g(Config("127.0.0.1", server.port));
    auto start = Steady::now();
    NetworkTimeReply reply = g.Ask();
    auto took = Steady::now() - start;
    EXPECT_EQ(reply.failure, NetworkTimeFailure::NoReply);
    EXPECT_EQ(reply.time, engine::kMinDate);
    EXPECT_GE(took, 2900ms);
    EXPECT_LE(took, 3600ms);
    EXPECT_LT(g.longestFrame, 200ms) << "the wait is on a worker, not on the frame";
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(DesktopNetworkTime, TheBoundHoldsEvenWhenTheWorkerWaitsLongerAndItsLateAnswerIsDropped) {
    SKIP_WITHOUT(testing_support::kNoUdp);
    TimeServer server(std::nullopt);
    auto config = Config("127.0.0.1", server.port);
    config.receiveTimeoutMs = 1500;  // a worker slower than the bound, as a stuck lookup is
    config.boundSeconds = 0.3;
    Game g(config);
    auto start = Steady::now();
    NetworkTimeReply reply = g.Ask();
    EXPECT_EQ(reply.failure, NetworkTimeFailure::NoReply);
    EXPECT_LT(Steady::now() - start, 1000ms) << "given up on by the main loop";
    // The worker comes back later and finds nobody waiting.
    std::this_thread::sleep_for(1400ms);
    g.sim.Step(2);
    EXPECT_EQ(g.net.Unclaimed(), 0u);
    EXPECT_EQ(g.net.Pending(), 0u);
}

TEST(DesktopNetworkTime, AWorkerThatOutlivesTheServiceTouchesNothing) {
    SKIP_WITHOUT(testing_support::kNoUdp);
    TimeServer server(std::nullopt);
    auto config = Config("127.0.0.1", server.port);
    config.receiveTimeoutMs = 400;
    {
        Game g(config);
        g.net.Query();
        g.sim.Step(1);
    }  // the game quits with the query on its way
    std::this_thread::sleep_for(700ms);  // the worker finishes on its own (run under ASan too)
    EXPECT_EQ(server.Requests().size(), 1u);
}

// chrony's daemon on 127.0.0.1 at a free high port, from a configuration of the test's own,
// never touching the system's clock. Skips when it is not installed or cannot run here.
class Chrony {
public:
    explicit Chrony(const std::filesystem::path& dir) {
        const char* binary = "/usr/sbin/chronyd";
        if (!std::filesystem::exists(binary)) {
            why = "chronyd is not installed (tools/install-deps.sh installs chrony)";
            return;
        }
        port = FreePort();
        std::ofstream(dir / "chrony.conf") << "port " << port << "\nbindaddress 127.0.0.1\nallow 127.0.0.1\n"
                                           << "local stratum 8\ncmdport 0\npidfile " << (dir / "chronyd.pid").string()
                                           << "\n";
        log = dir / "chronyd.log";
        std::vector<std::string> args{binary, "-f", (dir / "chrony.conf").string(), "-d", "-x", "-U"};
        // As root it would switch to its own user, which cannot write in the test's folder.
        if (geteuid() == 0) args.insert(args.end(), {"-u", "root"});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        if (posix_spawn(&pid_, binary, &files, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
            why = "chronyd could not be started";
        }
        posix_spawn_file_actions_destroy(&files);
    }
    ~Chrony() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    // Whether it is still running (it ends at once when it cannot run here).
    bool Running() {
        if (pid_ <= 0) return false;
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            std::ifstream in(log);
            std::stringstream text;
            text << in.rdbuf();
            why = "chronyd ended at once: " + text.str();
            return false;
        }
        return true;
    }

    int port = 0;
    std::string why;
    std::filesystem::path log;

private:
    static int FreePort() {
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
        getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size);
        close(fd);
        return ntohs(at.sin_port);
    }
    pid_t pid_ = -1;
};

TEST(DesktopNetworkTime, AsksARealTimeServer) {
    SKIP_WITHOUT(testing_support::kNoUdp);
    testing_support::TempDir dir("chrony");
    Chrony chrony(dir.path);
    if (!chrony.why.empty()) GTEST_SKIP() << chrony.why;
    auto config = Config("127.0.0.1", chrony.port);
    config.receiveTimeoutMs = 300;
    Game g(config);
    // The daemon takes a moment to listen: ask until it answers, for a few seconds.
    NetworkTimeReply reply;
    for (auto until = Steady::now() + 5s; Steady::now() < until;) {
        if (!chrony.Running()) GTEST_SKIP() << chrony.why;
        reply = g.Ask();
        if (reply.failure == NetworkTimeFailure::None) break;
    }
    ASSERT_EQ(reply.failure, NetworkTimeFailure::None) << "chronyd never answered";
    auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    EXPECT_LT(std::chrono::abs(reply.time - now), 5s) << "the server's time is this machine's";
}

#ifdef __EMSCRIPTEN__
// The web build has no UDP: a configured server is not asked, and the answer says why at once.
TEST(DesktopNetworkTime, TheWebBuildAnswersUnavailableWithoutAsking) {
    Game game(Config("127.0.0.1", 123));
    NetworkTimeReply reply = game.Ask(100ms);
    EXPECT_EQ(reply.failure, NetworkTimeFailure::Unavailable);
    EXPECT_EQ(reply.time, engine::kMinDate);
    EXPECT_EQ(game.net.Pending(), 0u);
}
#endif

}  // namespace
