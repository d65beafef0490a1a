#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/core/Simulation.h"
#include "platform/net/DesktopHttp.h"
#include "platform/net/ScriptedHttp.h"
#include "support/LocalHttpServer.h"
#include "support/TempDir.h"
#include "support/WebBuild.h"

namespace {

using platform::HttpFailure;
using platform::HttpReply;

// Steps frames until the reply to `handle` has come (in real time: the server is real).
const HttpReply* WaitForReply(engine::Simulation& sim, platform::Http& http, std::int64_t handle, double seconds = 5) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!http.Reply(handle) && std::chrono::steady_clock::now() < until) {
        sim.Step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return http.Reply(handle);
}

TEST(Http, RealServerRepliesAndFailuresComeBackAsTheirKinds) {
    SKIP_WITHOUT(testing_support::kNoDownloads);
    testing_support::TempDir folder("http");
    std::ofstream(folder.path / "hello.txt") << "hello";
    testing_support::LocalHttpServer server(folder.path);
    engine::Simulation sim;
    auto& http = sim.GetEngine().AddSystem<platform::DesktopHttp>(sim.GetEngine());

    struct Case {
        std::string url;
        HttpFailure failure;
        int status;
        std::string body;
        std::size_t mostBytes = 1000;
        float timeout = 2;
    };
    const Case cases[] = {
        {server.Url("/hello.txt"), HttpFailure::None, 200, "hello"},
        {server.Url("/missing"), HttpFailure::None, 404, "not found"},
        {server.Url("/status/500"), HttpFailure::None, 500, R"({"ID":"x","List":[{"Name":"A","MarketUrl":"https://m"}]})"},
        {server.Url("/redirect?/hello.txt"), HttpFailure::None, 200, "hello"},
        {server.Url("/big/1000"), HttpFailure::None, 200, std::string(1000, 'x')},
        {server.Url("/big/1001"), HttpFailure::TooLarge, 0, ""},
        {server.Url("/slow/1500/hello.txt"), HttpFailure::TimedOut, 0, "", 1000, 0.3f},
        {server.Url("/loop"), HttpFailure::TooManyRedirects, 0, ""},
        {server.Url("/redirect?file:///etc/hostname"), HttpFailure::NotAllowed, 0, ""},
        {server.Url("/redirect?ftp://127.0.0.1/x"), HttpFailure::NotAllowed, 0, ""},
        {"file:///etc/hostname", HttpFailure::NotAllowed, 0, ""},
        {"javascript:alert(1)", HttpFailure::NotAllowed, 0, ""},
        {"http://127.0.0.1:1/", HttpFailure::CannotConnect, 0, ""},
    };
    // All at once: one slow server holds back none of the others.
    std::vector<std::int64_t> handles;
    for (const Case& c : cases) handles.push_back(http.Get({c.url, c.mostBytes, c.timeout}));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.url);
        const HttpReply* reply = WaitForReply(sim, http, handles[i]);
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->failure, c.failure) << platform::FailureName(reply->failure);
        EXPECT_EQ(reply->status, c.status);
        EXPECT_EQ(reply->body, c.body);
    }
}

TEST(Http, ABodyComesInChunksThatRecordingLinesHold) {
    SKIP_WITHOUT(testing_support::kNoDownloads);
    testing_support::TempDir folder("http");
    testing_support::LocalHttpServer server(folder.path);
    engine::Simulation sim;
    std::vector<platform::Answer> delivered;
    platform::Mailbox::Of(sim.GetEngine()).onDelivered = [&](std::int64_t, const platform::Answer& a) {
        delivered.push_back(a);
    };
    auto& http = sim.GetEngine().AddSystem<platform::DesktopHttp>(sim.GetEngine());
    std::size_t size = platform::Http::kChunkBytes * 2 + 10;
    const HttpReply* reply = WaitForReply(sim, http, http.Get({server.Url("/big/" + std::to_string(size)), size}));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->body.size(), size);
    ASSERT_EQ(delivered.size(), 4u);
    for (const platform::Answer& a : delivered) EXPECT_LE(a.text.size(), platform::Http::kChunkBytes);
    EXPECT_EQ(delivered.back().event, "http.done");
    EXPECT_EQ(delivered.back().text, "200");
}

#ifdef __EMSCRIPTEN__
// Under node, as the tests run it, the web build has no fetch: every request is answered
// unavailable, so the catalogue and the icons go on as they do without a server.
TEST(Http, TheWebBuildWithoutFetchAnswersEveryRequestUnavailable) {
    engine::Simulation sim;
    auto& http = sim.GetEngine().AddSystem<platform::DesktopHttp>(sim.GetEngine());
    const HttpReply* reply = WaitForReply(sim, http, http.Get({"https://a.test/catalogue.json"}));
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->failure, HttpFailure::Unavailable);
    EXPECT_FALSE(reply->Succeeded());
}
#endif

// What a replay or a damaged recording hands the service: only the answers of a request that
// is waiting count, and never past its size limit.
TEST(Http, AnswersAreCheckedWhoeverPostsThem) {
    engine::Simulation sim;
    auto& http = sim.GetEngine().AddSystem<platform::ScriptedHttp>(sim.GetEngine());
    auto& mail = platform::Mailbox::Of(sim.GetEngine());
    std::int64_t small = http.Get({"http://a.test/", 4});
    std::int64_t forgotten = http.Get({"https://a.test/"});
    std::int64_t garbled = http.Get({"https://a.test/g"});
    std::int64_t unknown = http.Get({"https://a.test/u"});
    std::int64_t offline = http.Get({"https://a.test/o"});  // as the web build answers
    http.Forget(forgotten);
    mail.Post({"http", "http.chunk", small, "abc"});
    mail.Post({"http", "http.chunk", small, "de"});
    mail.Post({"http", "http.done", small, "200"});
    mail.Post({"http", "http.chunk", forgotten, "x"});
    mail.Post({"http", "http.done", 99, "200"});
    mail.Post({"http", "http.done", garbled, "2000"});
    mail.Post({"http", "http.failed", unknown, "no-such-kind"});
    mail.Post({"http", "http.failed", offline, "unavailable"});
    sim.Step(1);
    ASSERT_NE(http.Reply(small), nullptr);
    EXPECT_EQ(http.Reply(small)->failure, HttpFailure::TooLarge);
    EXPECT_EQ(http.Reply(small)->body, "");
    EXPECT_EQ(http.Reply(forgotten), nullptr);
    EXPECT_EQ(http.Reply(99), nullptr);
    EXPECT_EQ(http.Reply(garbled)->failure, HttpFailure::Failed);
    EXPECT_EQ(http.Reply(unknown)->failure, HttpFailure::Failed);
    EXPECT_EQ(http.Reply(offline)->failure, HttpFailure::Unavailable);
    EXPECT_EQ(http.requests.size(), 5u) << "every address was http";
}

TEST(Http, OnlyWebAddressesAreAskedFor) {
    for (auto [url, ok] : {std::pair{"http://a.test/x", true}, {"HTTPS://a.test", true}, {"https://", false},
                           {"https:///x", false}, {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
                           {"ftp://a.test/", false}, {"http://a.test/a b", false}, {"http://a.test/\n", false},
                           {"", false}}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(platform::IsHttpAddress(url), ok);
    }
}

}  // namespace
