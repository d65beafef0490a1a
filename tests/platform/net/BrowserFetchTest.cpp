// The web build's downloads and network time through the browser's fetch, against a stand-in
// fetch on the fetch worker (node, as the tests run it, has none): the desktop's limits and
// answer kinds, the Date header as the time, and the bound on a time query.
#include <gtest/gtest.h>

#ifdef __EMSCRIPTEN__
#include <sys/mman.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Simulation.h"
#include "platform/net/DesktopHttp.h"
#include "platform/net/DesktopNetworkTime.h"
#include "support/StandInFetch.h"

namespace {

using namespace std::chrono_literals;
using platform::HttpFailure;
using platform::HttpReply;
using platform::NetworkTimeFailure;
using platform::NetworkTimeReply;
using Steady = std::chrono::steady_clock;

// Frames, in real time, until `ready` says so or `patience` runs out.
template <class Ready>
bool StepUntil(engine::Simulation& sim, Ready ready, std::chrono::milliseconds patience = 10s) {
    for (auto until = Steady::now() + patience; Steady::now() < until;) {
        sim.Step(1);
        if (ready()) return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

TEST(BrowserHttp, RepliesAndFailuresComeBackAsTheDesktopsKinds) {
    testing_support::StandInFetch fetch;
    struct Case {
        const char* path;
        std::size_t mostBytes;
        float timeoutSeconds;
        HttpFailure failure;
        int status;
        std::size_t bodyBytes;
    };
    for (const Case& c : {
             Case{"/ok?size=40000", 1u << 20, 10, HttpFailure::None, 200, 40000},
             Case{"/ok?size=0&status=404", 1u << 20, 10, HttpFailure::None, 404, 0},
             Case{"/ok?size=1000", 1000, 10, HttpFailure::None, 200, 1000},
             Case{"/ok?size=1001", 1000, 10, HttpFailure::TooLarge, 0, 0},  // found while it streams
             Case{"/sized?size=300000", 256u << 10, 10, HttpFailure::TooLarge, 0, 0},  // told by its length
             Case{"/never", 1u << 20, 0.2f, HttpFailure::TimedOut, 0, 0},
             Case{"/refused", 1u << 20, 10, HttpFailure::CannotConnect, 0, 0},
             Case{"/off-web", 1u << 20, 10, HttpFailure::NotAllowed, 0, 0},
         }) {
        SCOPED_TRACE(c.path);
        engine::Simulation sim;
        auto& http = sim.GetEngine().AddSystem<platform::DesktopHttp>(sim.GetEngine());
        std::int64_t handle = http.Get({std::string("https://a.test") + c.path, c.mostBytes, c.timeoutSeconds});
        ASSERT_TRUE(StepUntil(sim, [&] { return http.Reply(handle) != nullptr; }));
        const HttpReply& reply = *http.Reply(handle);
        EXPECT_EQ(reply.failure, c.failure);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, std::string(c.bodyBytes, 'x'));
    }
    // Every request a GET that follows redirects, sends no cookies and can be aborted.
    EXPECT_NE(fetch.Calls().find("GET /ok follow omit abortable"), std::string::npos);
}

TEST(BrowserHttp, ABodyReachesTheRecordingInChunksAndAGoneServiceHearsNothing) {
    testing_support::StandInFetch fetch;
    {
        engine::Simulation gone;
        gone.GetEngine().AddSystem<platform::DesktopHttp>(gone.GetEngine()).Get({"https://a.test/late?ms=200"});
    }
    engine::Simulation sim;
    std::vector<platform::Answer> delivered;
    platform::Mailbox::Of(sim.GetEngine()).onDelivered = [&](std::int64_t, const platform::Answer& a) {
        delivered.push_back(a);
    };
    auto& http = sim.GetEngine().AddSystem<platform::DesktopHttp>(sim.GetEngine());
    std::size_t size = platform::Http::kChunkBytes * 2 + 10;
    std::int64_t handle = http.Get({"https://a.test/ok?size=" + std::to_string(size)});
    ASSERT_TRUE(StepUntil(sim, [&] { return http.Reply(handle) != nullptr; }));
    EXPECT_EQ(http.Reply(handle)->body.size(), size);
    // The late reply to the service that went (its request was handle 1 too) never arrives here.
    std::this_thread::sleep_for(400ms);
    sim.Step(2);
    ASSERT_EQ(delivered.size(), 4u);
    for (const platform::Answer& a : delivered) EXPECT_LE(a.text.size(), platform::Http::kChunkBytes);
    EXPECT_EQ(delivered.back().event, "http.done");
    EXPECT_EQ(delivered.back().text, "200");
}

// A headless engine with the web build's network time; frames run while a query waits.
struct TimeGame {
    explicit TimeGame(platform::DesktopNetworkTimeConfig config)
        : net(sim.GetEngine().AddSystem<platform::DesktopNetworkTime>(sim.GetEngine(), std::move(config))) {}

    NetworkTimeReply Ask() {
        std::int64_t handle = net.Query();
        std::optional<NetworkTimeReply> reply;
        EXPECT_TRUE(StepUntil(sim, [&] { return (reply = net.TakeReply(handle)).has_value(); }));
        return reply.value_or(NetworkTimeReply{});
    }

    engine::Simulation sim;
    platform::DesktopNetworkTime& net;
};

TEST(BrowserNetworkTime, TheTimeIsTheDateOfTheReplyToOneHeadRequest) {
    testing_support::StandInFetch fetch;
    struct Case {
        const char* path;
        engine::DateTime time;
        NetworkTimeFailure failure;
    };
    for (const Case& c : {
             Case{"/date?d=Tue, 05 Jan 2027 08:00:01 GMT", engine::MakeDate(2027, 1, 5, 8, 0, 1), NetworkTimeFailure::None},
             Case{"/date?d=Tue Jan  5 08:00:01 2027", engine::MakeDate(2027, 1, 5, 8, 0, 1), NetworkTimeFailure::None},
             Case{"/ok?status=404", engine::MakeDate(2027, 1, 4, 19, 5, 0), NetworkTimeFailure::None},
             Case{"/nodate", engine::kMinDate, NetworkTimeFailure::Unreadable},  // or hidden from the page
             Case{"/date?d=yesterday", engine::kMinDate, NetworkTimeFailure::Unreadable},
             Case{"/refused", engine::kMinDate, NetworkTimeFailure::NoReply},
         }) {
        SCOPED_TRACE(c.path);
        TimeGame game({.dateUrl = std::string("https://time.test") + c.path});
        NetworkTimeReply reply = game.Ask();
        EXPECT_EQ(reply.failure, c.failure);
        EXPECT_EQ(reply.time, c.time);
    }
    EXPECT_NE(fetch.Calls().find("HEAD /date follow omit abortable"), std::string::npos);
}

TEST(BrowserNetworkTime, AQueryIsGivenUpAtItsBoundAndALaterReplyDropped) {
    testing_support::StandInFetch fetch;
    for (const char* path : {"/never", "/late?ms=500"}) {
        SCOPED_TRACE(path);
        TimeGame game({.dateUrl = std::string("https://time.test") + path, .boundSeconds = 0.2});
        NetworkTimeReply reply = game.Ask();
        EXPECT_EQ(reply.failure, NetworkTimeFailure::NoReply);
        EXPECT_EQ(game.net.Pending(), 0u);
        // Long past the late reply: nothing more reaches the game.
        std::this_thread::sleep_for(700ms);
        game.sim.Step(2);
        EXPECT_EQ(game.net.Unclaimed(), 0u);
    }
}

TEST(BrowserNetworkTime, WithoutAnAddressNothingIsAsked) {
    testing_support::StandInFetch fetch;
    struct Case {
        const char* host;
        NetworkTimeFailure failure;
    };
    for (const Case& c : {Case{"", NetworkTimeFailure::NoServer}, Case{"time.example", NetworkTimeFailure::Unavailable}}) {
        SCOPED_TRACE(c.host);
        TimeGame game({.host = c.host});
        EXPECT_EQ(game.Ask().failure, c.failure);
        EXPECT_EQ(game.net.Pending(), 0u);
    }
    EXPECT_EQ(fetch.Calls(), "");
}

// With the fetch worker running, unmapping the start of a mapping (as SQLite's WAL index does
// with its regions) neither leaves the mapping half there nor holds up the next mapping.
TEST(BrowserFetchWorker, MappingsComeAndGoWhileItRuns) {
    testing_support::StandInFetch fetch;  // the worker runs from here on
    for (int round = 0; round < 3; ++round) {
        void* map = mmap(nullptr, 65536, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(map, MAP_FAILED);
        EXPECT_EQ(munmap(map, 32768), 0);
        EXPECT_EQ(munmap(map, 32768), -1) << "the whole mapping went";
    }
    EXPECT_EQ(munmap(reinterpret_cast<void*>(4096), 4096), -1);
}

}  // namespace
#endif
