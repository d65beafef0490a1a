// The pictures folder as the desktop's user-dirs program says, and ~/Pictures whenever its
// answer cannot be used. Stand-in programs play the part of xdg-user-dir.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/share/PicturesFolder.h"
#include "support/TempDir.h"
#include "support/WebBuild.h"

namespace {

namespace fs = std::filesystem;

// A program at `dir`/`name` that runs `body` as a shell script (the stand-in's own shell; the
// lookup itself starts it without one).
fs::path Program(const fs::path& dir, const std::string& name, const std::string& body) {
    fs::path path = dir / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
    return path;
}

}  // namespace

TEST(PicturesFolder, TakesTheDesktopsAnswerOnlyWhenItNamesAFolderInTime) {
    SKIP_WITHOUT(testing_support::kNoChildProcesses);
    testing_support::TempDir temp("flonkit-pictures");
    const fs::path home = temp.path / "home";
    const fs::path fallback = home / "Pictures";
    struct Case {
        const char* what;
        std::string body;  // empty: no such program
        fs::path expected;
    };
    const Case cases[] = {
        {"the folder it names, asked for by its key", "[ \"$1\" = PICTURES ] && echo /srv/photos/mine", "/srv/photos/mine"},
        {"a name with spaces and shell characters, kept as it is", "echo '/srv/my $pics; `x`'", "/srv/my $pics; `x`"},
        {"the home folder itself: no pictures folder is set", "echo " + home.string() + "/", fallback},
        {"a relative answer", "echo Pictures", fallback},
        {"nothing said", "true", fallback},
        {"two lines", "echo /a; echo /b", fallback},
        {"a failure", "echo /srv/photos; exit 1", fallback},
        {"no answer in time", "exec sleep 5", fallback},
        {"no such program", "", fallback},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "user-dir-" + std::to_string(++n);
        fs::path program = c.body.empty() ? temp.path / name : Program(temp.path, name, c.body);
        platform::PicturesLookup lookup{.program = program.string(), .home = home,
                                        .timeout = std::chrono::milliseconds(200)};
        EXPECT_EQ(platform::FindPicturesFolder(lookup), c.expected);
    }
}
