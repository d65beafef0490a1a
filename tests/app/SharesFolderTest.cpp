// Where a live session's shares go: the configured folder; else, for a data folder chosen on
// the command line (tests, tools), its shared/; else the user's pictures folder. The home
// folder is a temporary one here, so nothing reaches the real pictures folder.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/Services.h"
#include "engine/core/Simulation.h"
#include "platform/share/DesktopShare.h"
#include "support/TempDir.h"
#include "support/WebBuild.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable (or unsets it) for the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::size_t PicturesIn(const fs::path& dir) {
    std::size_t n = 0;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec)) n += e.path().extension() == ".png";
    return n;
}

}  // namespace

TEST(SharesFolder, TheConfiguredOneElseTheChosenDataFolderElseThePictures) {
    SKIP_WITHOUT(testing_support::kNoShareFolder);
    testing_support::TempDir temp("flonkit-shares");
    const fs::path home = temp.path / "home";
    fs::create_directories(home);
    ScopedEnv h("HOME", home.c_str());
    ScopedEnv x("XDG_CONFIG_HOME", nullptr);  // no user-dirs file: the pictures folder is ~/Pictures

    const fs::path data = temp.path / "data";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string configured;
        fs::path expected;
    };
    const Case cases[] = {
        {"the player's own data folder", {}, "", home / "Pictures"},
        {"a data folder chosen for the session", {"--data-dir", data.string()}, "", data / "shared"},
        {"a folder the configuration names", {}, (temp.path / "mine").string(), temp.path / "mine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        flonkit::CommandLine line = flonkit::ParseCommandLine(c.args);
        ASSERT_EQ(line.status, flonkit::CommandLineStatus::Run);
        line.options.config.desktop.share.directory = c.configured;
        engine::Simulation sim;
        engine::Engine& engine = sim.GetEngine();
        flonkit::InstallDesktopServices(engine, line.options.config, data, false, line.options.dataDirChosen);
        auto* share = engine.GetSystem<platform::DesktopShare>();
        ASSERT_NE(share, nullptr);
        EXPECT_EQ(share->Share("Score", "I got 42 points", engine::Image(4, 4, engine::Color::White())).failure,
                  platform::ShareFailure::None);
        share->WaitUntilWritten();
        EXPECT_EQ(PicturesIn(c.expected), 1u);
        fs::remove_all(c.expected);
    }
}
