#include "game/art/UiArt.h"

#include <algorithm>
#include <cmath>

namespace flonkit::art {
namespace {

// A soft disc: the stand-in picture until each one is drawn.
engine::Image Disc(int w, int h, engine::Color c) {
    engine::Image image(w, h);
    float cx = w / 2.0f, cy = h / 2.0f, r = std::min(cx, cy) - 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            float a = std::clamp(r - d, 0.0f, 1.0f);
            image.Set(x, y, {c.r, c.g, c.b, c.a * a});
        }
    return image;
}

}  // namespace

const char* IconName(Icon icon) {
    static const char* names[] = {"play", "pause", "resume", "soundOn", "soundOff", "shop", "leaderboard", "achievements",
                                  "share", "replay", "home", "extraLife", "earnGems", "gift", "moreGames", "rate",
                                  "options", "close", "ok", "gem", "check", "lock", "tutorial"};
    return names[static_cast<int>(icon)];
}
engine::Image IconImage(Icon, int pixels) { return Disc(pixels, pixels, engine::Color::White()); }
engine::Image MedalImage(Medal, int pixels) { return Disc(pixels, pixels, {1, 0.8f, 0.2f, 1}); }
engine::Image NewRecordBadgeImage(int width, int height) { return Disc(width, height, {1, 0.3f, 0.3f, 1}); }
engine::Image HandImage(int, int pixels) { return Disc(pixels, pixels, engine::Color::White()); }
engine::Image CostumePortrait(int, int pixels) { return Disc(pixels, pixels, {1, 0.5f, 0.1f, 1}); }
engine::Image TitleImage(int width, int height) { return Disc(width, height, {1, 1, 1, 0.2f}); }
engine::Image ConfettiImage(int pixels) { return Disc(pixels, pixels, engine::Color::White()); }
engine::Image RoundedPanelImage(int width, int height, int, engine::Color top, engine::Color) {
    return Disc(width, height, top);
}
engine::Image StageLightImage(int pixels) { return Disc(pixels, pixels, {1, 1, 0.7f, 0.6f}); }

}  // namespace flonkit::art
