// Writes the game's icon for the desktop's icon theme: `flonkit_icons DIR SIZE...` puts
// DIR/hicolor/SIZExSIZE/apps/flonkit.png for each size. Run by the build.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/ImageIO.h"
#include "tools/icon/BallIcon.h"

// Draws and writes one PNG per size, in argument order, and stops at the first bad size or failed
// write, so icons already written for earlier sizes stay on disk.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: flonkit_icons DIR SIZE...\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (int i = 2; i < argc; ++i) {
        // Text without leading digits, such as "abc", becomes 0 here and is turned away by the
        // range check.
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "flonkit_icons: '%s' is not a size from 1 to 1024\n", argv[i]);
            return 2;
        }
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path folder = root / "hicolor" / name / "apps";
        // With `ec`, a folder that cannot be made does not throw; the result of WritePng decides
        // the exit code.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (!engine::WritePng(flonkit::icon::MakeBallIcon(size), folder / "flonkit.png", true)) {
            std::fprintf(stderr, "flonkit_icons: cannot write %s\n", (folder / "flonkit.png").string().c_str());
            return 1;
        }
    }
    return 0;
}
