#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Simulation.h"
#include "engine/log/Log.h"
#include "platform/url/DesktopUrlOpener.h"
#include "support/TempDir.h"
#include "support/WebBuild.h"

namespace {

using platform::UrlFailure;

constexpr const char* kStorePage = "https://store.example.test/details?id={0}";

TEST(UrlOpener, TakesOnlyWebAddressesAndStoreIdsAStoreWouldHold) {
    struct Case {
        const char* address;
        UrlFailure failure;
        const char* opens;  // when taken
    };
    for (auto c : {
             Case{"https://example.test/", UrlFailure::None, "https://example.test/"},
             Case{"http://example.test/a?b=c#d", UrlFailure::None, "http://example.test/a?b=c#d"},
             Case{"HTTPS://Example.test", UrlFailure::None, "HTTPS://Example.test"},
             Case{"market://details?id=com.example.game", UrlFailure::None,
                  "https://store.example.test/details?id=com.example.game"},
             Case{"market://details?id=com.my_studio.Game2", UrlFailure::None,
                  "https://store.example.test/details?id=com.my_studio.Game2"},
             Case{"market://details?id=_a.b", UrlFailure::None, "https://store.example.test/details?id=_a.b"},
             Case{"market://details?id=com.2game", UrlFailure::BadStoreId, ""},
             Case{"market://details?id=com..game", UrlFailure::BadStoreId, ""},
             Case{"market://details?id=com.game.", UrlFailure::BadStoreId, ""},
             Case{"market://details?id=", UrlFailure::BadStoreId, ""},
             Case{"market://details?id=com.game&x=1", UrlFailure::BadStoreId, ""},
             Case{"market://details?id=com.gäme", UrlFailure::BadStoreId, ""},
             Case{"market://details?id=com.game;ls", UrlFailure::BadStoreId, ""},
             Case{"market://search?q=game", UrlFailure::NotAllowed, ""},
             Case{"file:///etc/passwd", UrlFailure::NotAllowed, ""},
             Case{"javascript:alert(1)", UrlFailure::NotAllowed, ""},
             Case{"ftp://example.test/", UrlFailure::NotAllowed, ""},
             Case{"--help", UrlFailure::NotAllowed, ""},
             Case{"example.test", UrlFailure::NotAllowed, ""},
             Case{"https://", UrlFailure::NotAllowed, ""},
             Case{"https:///etc/passwd", UrlFailure::NotAllowed, ""},
             Case{"https://example.test/a b", UrlFailure::None, "https://example.test/a b"},
             Case{"https:// example.test/", UrlFailure::NotAllowed, ""},
             Case{"https://example.test/\t", UrlFailure::NotAllowed, ""},
             Case{"https://example.test/\n--x", UrlFailure::NotAllowed, ""},
             Case{"", UrlFailure::NotAllowed, ""},
         }) {
        SCOPED_TRACE(c.address);
        platform::UrlTarget t = platform::ResolveAddress(c.address, kStorePage);
        EXPECT_EQ(t.failure, c.failure);
        EXPECT_EQ(t.address, c.opens);
    }
    // A store address needs a store page to show it on, itself a web address.
    for (const char* page : {"", "https://store.example.test/", "file:///{0}", "https://{0}\x7f"}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(platform::ResolveAddress("market://details?id=com.example.game", page).failure,
                  UrlFailure::NoStorePage);
    }
}

// An opener command that writes each argument it was given on a line of `out`.
struct RecordingOpener {
    testing_support::TempDir dir{"flonkit-url"};
    std::filesystem::path script = dir.path / "record-args.sh";
    std::filesystem::path out = dir.path / "args";

    RecordingOpener() {
        std::ofstream(script) << "#!/bin/sh\nout=\"$1\"; shift\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out.tmp\"\n"
                                 "mv \"$out.tmp\" \"$out\"\nexit \"${OPENER_STATUS:-0}\"\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    platform::DesktopUrlOpenerConfig Config() const { return {{script.string(), out.string()}, kStorePage}; }
};

// Frames until the opener has been reaped (the children are not waited for, so they may take a
// moment to end); false if it is still running after a few seconds.
bool Reaped(engine::Simulation& sim, platform::DesktopUrlOpener& opener) {
    for (int i = 0; i < 5000 && opener.Running() > 0; ++i) {
        sim.Step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return opener.Running() == 0;
}

std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(DesktopUrlOpener, AnAddressReachesTheOpenerAsOneArgumentWithNothingInItRun) {
    SKIP_WITHOUT(testing_support::kNoChildProcesses);
    RecordingOpener rec;
    engine::Simulation sim;
    auto& opener = sim.GetEngine().AddSystem<platform::DesktopUrlOpener>(sim.GetEngine(), rec.Config());
    std::filesystem::path planted = rec.dir.path / "p";
    std::string address = "https://x.test/?a=$(touch " + planted.string() + ");b|`touch " + planted.string() +
                          "`&c='d'\"e\"*>" + planted.string();
    EXPECT_EQ(opener.Open(address), UrlFailure::None);
    ASSERT_TRUE(Reaped(sim, opener));
    EXPECT_EQ(Lines(rec.out), std::vector{address});
    EXPECT_FALSE(std::filesystem::exists(planted)) << "a shell ran part of the address";

    EXPECT_EQ(opener.Open("market://details?id=com.example.game"), UrlFailure::None);
    ASSERT_TRUE(Reaped(sim, opener));
    EXPECT_EQ(Lines(rec.out), std::vector<std::string>{"https://store.example.test/details?id=com.example.game"});
}

TEST(DesktopUrlOpener, RefusalsAndOpenersThatFailAreLogged) {
    SKIP_WITHOUT(testing_support::kNoChildProcesses);
    RecordingOpener rec;
    engine::Simulation sim;
    engine::LogCapture log;
    auto config = rec.Config();
    config.storePage.clear();
    auto& opener = sim.GetEngine().AddSystem<platform::DesktopUrlOpener>(sim.GetEngine(), config);
    EXPECT_EQ(opener.Open("file:///etc/passwd"), UrlFailure::NotAllowed);
    EXPECT_TRUE(log.Contains("refused 'file:///etc/passwd'"));
    EXPECT_EQ(opener.Open("market://details?id=com.example.game"), UrlFailure::NoStorePage);
    EXPECT_TRUE(log.Contains("no store page is configured"));
    EXPECT_EQ(opener.Running(), 0u);

    ::setenv("OPENER_STATUS", "3", 1);
    EXPECT_EQ(opener.Open("https://example.test/"), UrlFailure::None);
    ::unsetenv("OPENER_STATUS");
    ASSERT_TRUE(Reaped(sim, opener));
    EXPECT_TRUE(log.Contains("ended with status 3"));

    auto& missing = sim.GetEngine().AddSystem<platform::DesktopUrlOpener>(
        sim.GetEngine(), platform::DesktopUrlOpenerConfig{{"flonkit-no-such-opener"}, ""});
    EXPECT_EQ(missing.Open("https://example.test/"), UrlFailure::OpenerNotStarted);
    EXPECT_TRUE(log.Contains("could not start flonkit-no-such-opener"));
    EXPECT_EQ(missing.Running(), 0u);
}

}  // namespace

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

namespace {

// A stand-in for the page's window, noting each window.open as "address|target|features".
struct StandInWindow {
    StandInWindow() {
        emscripten_run_script("globalThis.window = {opened: [], open: function(a, t, f) {"
                              " this.opened.push(a + '|' + t + '|' + f); return null; }};");
    }
    ~StandInWindow() { emscripten_run_script("delete globalThis.window;"); }
    std::string Opened() const { return emscripten_run_script_string("window.opened.join('\\n')"); }
};

TEST(WebUrlOpener, OpensATabWithoutOpenerForWhatTheDesktopWouldOpenAndNothingElse) {
    engine::Simulation sim;
    engine::LogCapture log;
    auto& opener = sim.GetEngine().AddSystem<platform::DesktopUrlOpener>(
        sim.GetEngine(), platform::DesktopUrlOpenerConfig{{"xdg-open"}, kStorePage});
    {
        StandInWindow window;
        EXPECT_EQ(opener.Open("https://example.test/a?b=c"), UrlFailure::None);
        EXPECT_EQ(opener.Open("market://details?id=com.example.game"), UrlFailure::None);
        EXPECT_EQ(opener.Open("javascript:alert(1)"), UrlFailure::NotAllowed);
        EXPECT_EQ(opener.Open("market://details?id=com..game"), UrlFailure::BadStoreId);
        EXPECT_EQ(window.Opened(), "https://example.test/a?b=c|_blank|noopener\n"
                                   "https://store.example.test/details?id=com.example.game|_blank|noopener");
        EXPECT_TRUE(log.Contains("url: opening https://example.test/a?b=c"));
        EXPECT_TRUE(log.Contains("refused 'javascript:alert(1)'"));
    }
    // No page to open it from: told, as when the desktop's opener is missing.
    EXPECT_EQ(opener.Open("https://example.test/"), UrlFailure::OpenerNotStarted);
    EXPECT_TRUE(log.Contains("there is no page to open it from"));
}

}  // namespace
#endif
