#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "engine/core/Clipboard.h"
#include "engine/core/Simulation.h"
#include "engine/log/Log.h"
#include "engine/render/ImageIO.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Behaviour.h"
#include "game/core/GameManager.h"
#include "game/scene/GameScene.h"
#include "platform/core/Mailbox.h"
#include "platform/popups/DesktopPopups.h"
#include "platform/popups/ScriptedPopups.h"
#include "platform/share/DesktopShare.h"
#include "platform/share/ScriptedShare.h"
#include "support/StandInPage.h"
#include "support/TempDir.h"
#include "support/WebBuild.h"
#include "PostScreenshot.h"

namespace platform {
// Failures print by name in a test's report.
inline void PrintTo(ShareFailure failure, std::ostream* out) { *out << FailureName(failure); }
}  // namespace platform

namespace {

using testing_support::PostScreenshot;

namespace fs = std::filesystem;
using engine::MakeDate;
using platform::DesktopShare;
using platform::ShareFailure;

const engine::DateTime kMorning = MakeDate(2026, 6, 8, 10, 15, 0);
const std::string kFirst = "share-20260608T101500Z-1";
const std::string kSecond = "share-20260608T101500Z-2";

// A picture whose every pixel differs from its neighbours, opaque as a capture is.
engine::Image Picture(int width = 6, int height = 4) {
    engine::Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.Set(x, y, {x / 8.0f, y / 8.0f, 0.5f, 1});
    return image;
}

std::string ReadText(const fs::path& path) {
    std::stringstream s;
    s << std::ifstream(path, std::ios::binary).rdbuf();
    return s.str();
}

std::vector<std::string> FilesIn(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& entry : fs::directory_iterator(dir, ec)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A clipboard as a window's would be, holding what it was last given.
struct NotedClipboard final : engine::Clipboard {
    bool SetText(const std::string& t) override {
        text = t;
        return true;
    }
    std::string Text() const override { return text; }
    std::string text = "what the player copied before";
};

// The desktop share writing into `dir` (or the folder `find` finds), on an engine whose clock
// reads `kMorning` and that has a clipboard, with what it answers and the toasts it shows noted.
struct Desktop {
    explicit Desktop(fs::path dir, std::function<fs::path()> find = {}) {
        sim.GetClock().Set(kMorning);
        popups = &sim.GetEngine().AddSystem<platform::ScriptedPopups>(sim.GetEngine());
        clipboard = &sim.GetEngine().AddSystem<NotedClipboard>();
        share = &sim.GetEngine().AddSystem<DesktopShare>(
            sim.GetEngine(), platform::DesktopShareConfig{.directory = std::move(dir), .findDirectory = std::move(find)});
        share->onShareFinished.Add([this](std::int64_t handle, ShareFailure failure) {
            finished.push_back(failure);
            handles.push_back(handle);
        });
    }
    platform::ShareRequest Share(std::string message, engine::Image image = Picture(), std::string caption = "Score") {
        return share->Share(std::move(caption), std::move(message), std::move(image));
    }
    // The worker is done, and its answers have reached the game.
    void Settle() {
        share->WaitUntilWritten();
        sim.Step(2);
    }
    std::vector<std::string> Toasts() const {
        std::vector<std::string> texts;
        for (auto& t : popups->toasts) texts.push_back(t.text);
        return texts;
    }

    engine::Simulation sim;
    platform::ScriptedPopups* popups = nullptr;
    NotedClipboard* clipboard = nullptr;
    DesktopShare* share = nullptr;
    std::vector<ShareFailure> finished;
    std::vector<std::int64_t> handles;
};

TEST(DesktopShare, WritesThePictureAndTheMessageUnderNamesNoEarlierFileHasOrRefuses) {
    SKIP_WITHOUT(testing_support::kNoShareFolder);
    struct Case {
        const char* what;
        std::function<void(const fs::path& root)> before;  // what the folder held already
        fs::path folder;                                   // under the test's folder; empty: none
        engine::Image image;
        ShareFailure refusedAtOnce, answered;
        std::vector<std::string> after;  // the share folder's files
    };
    const std::vector<std::string> none;
    auto write = [](std::string name) {
        return [name](const fs::path& root) {
            fs::create_directories(root / "shared");
            std::ofstream(root / "shared" / name) << "earlier";
        };
    };
    engine::Image misfit = Picture();
    misfit.rgba.resize(misfit.rgba.size() - 4);
    const Case cases[] = {
        {"a folder made when missing", {}, "a/shared", Picture(), ShareFailure::None, ShareFailure::None,
         {kFirst + ".png", kFirst + ".txt"}},
        {"a picture of that name already there", write(kFirst + ".png"), "shared", Picture(), ShareFailure::None,
         ShareFailure::None, {kFirst + ".png", kSecond + ".png", kSecond + ".txt"}},
        {"a message of that name already there", write(kFirst + ".txt"), "shared", Picture(), ShareFailure::None,
         ShareFailure::None, {kFirst + ".txt", kSecond + ".png", kSecond + ".txt"}},
        {"a folder that cannot be made: a file is in its way",
         [](const fs::path& root) { std::ofstream(root / "file") << "x"; }, "file/shared", Picture(),
         ShareFailure::None, ShareFailure::NotWritable, none},
        {"an empty picture, as a headless game captures", {}, "shared", engine::Image{}, ShareFailure::NoImage,
         ShareFailure::NoImage, none},
        {"pixels that do not fill the picture", {}, "shared", misfit, ShareFailure::NoImage, ShareFailure::NoImage,
         none},
        {"no folder configured", {}, "", Picture(), ShareFailure::NoFolder, ShareFailure::NoFolder, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir root("flonkit-share");
        if (c.before) c.before(root.path);
        fs::path folder = c.folder.empty() ? fs::path() : root.path / c.folder;
        Desktop d(folder);
        // Where the folder held a file already, it comes first in the list.
        bool earlierFile = c.before && !c.after.empty();
        std::string earlier = earlierFile ? ReadText(folder / c.after.front()) : "";

        EXPECT_EQ(d.Share("I got 42 points", c.image).failure, c.refusedAtOnce);
        EXPECT_TRUE(d.finished.empty()) << "nothing is heard in mid-frame";
        d.Settle();
        EXPECT_EQ(d.finished, std::vector{c.answered});
        EXPECT_EQ(d.handles, std::vector<std::int64_t>{1});
        if (!folder.empty()) {
            EXPECT_EQ(FilesIn(folder), c.after);
        }
        if (earlierFile) {
            EXPECT_EQ(ReadText(folder / c.after.front()), earlier) << "an earlier file was written over";
        }
        // A share written says where it went and leaves its message on the clipboard; one that
        // could not be written says so; one refused at once (nothing to share) shows nothing.
        std::vector<std::string> toasts;
        if (c.answered == ShareFailure::None) toasts.push_back("Shared to " + folder.string());
        if (c.answered == ShareFailure::NotWritable)
            toasts.push_back("Could not share: " + folder.string() + " cannot be written");
        EXPECT_EQ(d.Toasts(), toasts);
        EXPECT_EQ(d.clipboard->text, c.answered == ShareFailure::None ? "I got 42 points" : "what the player copied before");
    }
}

// Without a configured folder the shares go where the desktop keeps pictures: looked up once,
// at the first share and off the frame loop; none found fails each share with a toast.
TEST(DesktopShare, FindsItsFolderAtTheFirstShareOffTheFrameLoop) {
    SKIP_WITHOUT(testing_support::kNoShareFolder);
    testing_support::TempDir root("flonkit-share");
    struct Lookup {
        int count = 0;
        std::thread::id on;
    };
    for (const fs::path& found : {root.path / "Pictures", fs::path()}) {
        SCOPED_TRACE(found.string());
        auto lookup = std::make_shared<Lookup>();
        Desktop d({}, [found, lookup] {
            ++lookup->count;
            lookup->on = std::this_thread::get_id();
            return found;
        });
        EXPECT_EQ(lookup->count, 0) << "looked up before anything was shared";
        EXPECT_EQ(d.Share("first").failure, ShareFailure::None);
        EXPECT_EQ(d.Share("second").failure, ShareFailure::None);
        d.Settle();
        EXPECT_EQ(lookup->count, 1);
        EXPECT_NE(lookup->on, std::this_thread::get_id());
        if (!found.empty()) {
            EXPECT_EQ(d.finished, (std::vector{ShareFailure::None, ShareFailure::None}));
            EXPECT_EQ(FilesIn(found), (std::vector<std::string>{kFirst + ".png", kFirst + ".txt", kSecond + ".png",
                                                                  kSecond + ".txt"}));
            EXPECT_EQ(d.Toasts(), (std::vector<std::string>(2, "Shared to " + found.string())));
            EXPECT_EQ(d.clipboard->text, "second");
        } else {
            EXPECT_EQ(d.finished, (std::vector{ShareFailure::NoFolder, ShareFailure::NoFolder}));
            EXPECT_EQ(d.Toasts(), (std::vector<std::string>(2, "Could not share: no folder to save it in")));
        }
    }
}

TEST(DesktopShare, ThePictureIsWrittenAs24BitRgbPixelForPixel) {
    SKIP_WITHOUT(testing_support::kNoShareFolder);
    testing_support::TempDir root("flonkit-share");
    Desktop d(root.path);
    engine::Image picture = Picture(6, 4);
    d.Share("I got 42 points", picture);
    d.Settle();
    std::string png = ReadText(root.path / (kFirst + ".png"));
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png[24], 8) << "8 bits a channel";
    EXPECT_EQ(png[25], 2) << "colour type RGB, no alpha";
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), static_cast<int>(png.size()),
                                            &width, &height, &channels, 3);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 6);
    EXPECT_EQ(height, 4);
    for (int i = 0; i < width * height; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(pixels[i * 3 + k], picture.rgba[i * 4 + k]) << "pixel " << i;
    stbi_image_free(pixels);
}

TEST(DesktopShare, TheSessionsCounterAndTheEngineClockNameEachShare) {
    SKIP_WITHOUT(testing_support::kNoShareFolder);
    testing_support::TempDir root("flonkit-share");
    Desktop d(root.path);
    d.Share("one");
    d.Share("two");
    d.Settle();
    d.sim.GetClock().Set(MakeDate(2026, 12, 31, 23, 59, 59, 900));
    d.Share("three");
    d.Settle();
    EXPECT_EQ(FilesIn(root.path),
              (std::vector<std::string>{kFirst + ".png", kFirst + ".txt", kSecond + ".png", kSecond + ".txt",
                                        "share-20261231T235959Z-3.png", "share-20261231T235959Z-3.txt"}));
    EXPECT_EQ(ReadText(root.path / (kSecond + ".txt")), "Score\ntwo");
    EXPECT_EQ(d.handles, (std::vector<std::int64_t>{1, 2, 3}));
}

TEST(DesktopShare, TheMessageIsKeptByteForByteAndTheCaptionOnItsFirstLine) {
    SKIP_WITHOUT(testing_support::kNoShareFolder);
    struct Case {
        std::string caption, message, text;
    };
    const std::string odd = "tab\tünïcödé ✓ 🎉";
    const std::string store = "https://play.example/store/apps/details?id=com.example.flonkit";
    const Case cases[] = {
        {"Score", "I got 42 points in Flonkit #flonkit, can you do better? " + store,
         "Score\nI got 42 points in Flonkit #flonkit, can you do better? " + store},
        {"Score", "", "Score\n"},
        {"Score", "lines\r\nand\n\nbreaks\n", "Score\nlines\r\nand\n\nbreaks\n"},
        {"Score", odd, "Score\n" + odd},
        {"Score", std::string("nul\0byte", 8), std::string("Score\nnul\0byte", 14)},
        {"Score", "$(rm -rf ~) `id`; | > ../../etc/passwd", "Score\n$(rm -rf ~) `id`; | > ../../etc/passwd"},
        {"../Two\r\nlines", "m", "../Two  lines\nm"},
    };
    testing_support::TempDir root("flonkit-share");
    Desktop d(root.path);
    for (const Case& c : cases) {
        d.Share(c.message, Picture(), c.caption);
        d.Settle();
    }
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ReadText(root.path / (DesktopShare::FileStem(kMorning, i + 1) + ".txt")), cases[i].text);
    }
    EXPECT_EQ(FilesIn(root.path).size(), 2 * std::size(cases)) << "nothing written anywhere else";
}

// A full disk is a write that fails part way; a file-size limit fails the same way, and is one a
// test can set.
TEST(DesktopShare, AFullDiskIsAnsweredAndLeavesNoHalfWrittenFile) {
    SKIP_WITHOUT(testing_support::kNoShareFolder);
    SKIP_WITHOUT(testing_support::kNoFileSizeLimit);
    testing_support::TempDir root("flonkit-share");
    Desktop d(root.path);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 40;  // less than the PNG's header chunks
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    d.Share("I got 42 points");
    d.share->WaitUntilWritten();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    d.sim.Step(2);
    EXPECT_EQ(d.finished, std::vector{ShareFailure::DiskFull});
    EXPECT_TRUE(FilesIn(root.path).empty());
    EXPECT_EQ(d.Toasts(), std::vector<std::string>{"Could not share: no room left in " + root.path.string()});
}

// The game is told nothing: a session whose shares were written and answered plays as one whose
// shares went to the scripted service and were never answered, and as its replay, which is
// given the answers the desktop gave.
TEST(ShareAnswers, LeaveTheGameAsItWasLiveAndInAReplay) {
    testing_support::TempDir root("flonkit-share");
#ifdef __EMSCRIPTEN__
    testing_support::StandInPage page;  // where the web build's shares are downloaded
#endif
    std::vector<std::pair<std::int64_t, platform::Answer>> recorded;
    auto play = [&](bool desktop, bool replay) {
        engine::Simulation sim;
        engine::Engine& engine = sim.GetEngine();
        auto& mailbox = platform::Mailbox::Of(engine);
        engine.AddSystem<platform::DesktopPopups>(engine);
        if (desktop) {
            engine.AddSystem<DesktopShare>(engine, platform::DesktopShareConfig{root.path});
            mailbox.onDelivered = [&](std::int64_t frame, const platform::Answer& a) {
                recorded.push_back({frame, a});
            };
        }
        if (replay) {
            mailbox.StartReplay();
            for (auto& [frame, answer] : recorded) mailbox.Schedule(frame, answer);
        }
        flonkit::GameManager& game = flonkit::BuildGameScene(engine);
        auto* share = engine.GetSystem<platform::NativeShare>();
        sim.Step(1);
        game.StartGame(0.55f);
        for (int i = 0; i < 6; ++i) {
            sim.RunFor(0.4);
            sim.Tap({270, 480});
            share->Share("Score", "I got " + std::to_string(i) + " points", Picture(), "");
            if (auto* written = dynamic_cast<DesktopShare*>(share)) written->WaitUntilWritten();
        }
        sim.RunFor(2);
        return sim.StateHash();
    };
    std::uint64_t live = play(true, false);
    ASSERT_EQ(recorded.size(), 6u);
    EXPECT_EQ(recorded.back().second.event, "share.done");
    EXPECT_EQ(play(false, false), live);
    EXPECT_EQ(play(false, true), live);
}

TEST(ScriptedShare, NotesEachShareWithItsFrameAndAnswersOnlyWhenTold) {
    engine::Simulation sim;
    engine::Engine& engine = sim.GetEngine();
    flonkit::GameManager& game = flonkit::BuildGameScene(engine);
    auto* scripted = dynamic_cast<platform::ScriptedShare*>(engine.GetSystem<platform::NativeShare>());
    ASSERT_NE(scripted, nullptr) << "the scene installs the scripted share when none is";
    std::vector<ShareFailure> finished;
    scripted->onShareFinished.Add([&](std::int64_t, ShareFailure f) { finished.push_back(f); });
    sim.Step(3);
    engine.SystemOf<engine::Renderer>();  // headless: it draws nothing, so captures nothing
    game.StartRoutine(PostScreenshot(engine, "I got 42 points\n"));
    EXPECT_TRUE(scripted->requests.empty()) << "not before the frame is drawn";
    sim.Step(1);
    ASSERT_EQ(scripted->requests.size(), 1u);
    const platform::ScriptedShare::Request& r = scripted->requests[0];
    EXPECT_EQ(r.handle, 1);
    EXPECT_EQ(r.frame, 4);
    EXPECT_EQ(r.caption, "Score");
    EXPECT_EQ(r.message, "I got 42 points\n");
    EXPECT_EQ(r.filter, "");
    EXPECT_EQ(r.width * r.height, 0) << "headless, the screen captures as an empty picture";

    sim.Step(30);
    EXPECT_TRUE(finished.empty()) << "it never answers by itself";
    scripted->FinishShare(1, ShareFailure::DiskFull);
    scripted->FinishShare(1);
    sim.Step(1);
    EXPECT_EQ(finished, (std::vector{ShareFailure::DiskFull, ShareFailure::None}));
}

}  // namespace

#ifdef __EMSCRIPTEN__
namespace {

// The web build's share: the picture is downloaded under the desktop's name, the message is
// handed to the clipboard, and what the clipboard said is in the answer, the log and the toast.
TEST(WebShare, DownloadsThePictureAndSaysWhatTheClipboardDid) {
    engine::LogCapture log;
    {
        testing_support::StandInPage page;
        Desktop d{fs::path()};
        std::vector<platform::Answer> answers;
        platform::Mailbox::Of(d.sim.GetEngine()).onDelivered = [&](std::int64_t, const platform::Answer& a) {
            answers.push_back(a);
        };
        EXPECT_EQ(d.Share("I got 42 points").failure, ShareFailure::None);
        d.Settle();
        EXPECT_EQ(page.Downloads(),
                  kFirst + ".png blob: image/png " + std::to_string(engine::EncodePng(Picture()).size()));
        EXPECT_EQ(page.Copied(), "I got 42 points");
        EXPECT_EQ(d.finished, std::vector{ShareFailure::None});
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].text, kFirst + ".png; the message was not copied (refused: Error: NotAllowedError: the "
                                            "document is not focused)");
        EXPECT_EQ(d.Toasts(), std::vector<std::string>{"Picture downloaded; the message could not be copied"});
        EXPECT_TRUE(log.Contains("could not be put on the clipboard"));
    }
    // No page at all (node as it is): refused, and said so.
    Desktop d{fs::path()};
    EXPECT_EQ(d.Share("I got 42 points").failure, ShareFailure::None);
    EXPECT_EQ(d.Share("nothing", engine::Image()).failure, ShareFailure::NoImage);
    d.Settle();
    EXPECT_EQ(d.finished, (std::vector{ShareFailure::NoImage, ShareFailure::NoPage}));
    EXPECT_EQ(d.Toasts(), std::vector<std::string>{"Could not share: there is no page to download the picture from"});
}

}  // namespace
#endif
