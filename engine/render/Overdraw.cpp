#include "engine/render/Overdraw.h"

#include <algorithm>
#include <array>

namespace engine {

double OverdrawCount::PerCoveredPixel() const {
    const long long covered = Covered();
    return covered ? static_cast<double>(shadings) / static_cast<double>(covered) : 0;
}

double OverdrawCount::Share(int times) const {
    if (pixels <= 0) return 0;
    const long long n = times <= 0 ? pixels - Covered() : times == 1 ? once : times == 2 ? twice : more;
    return static_cast<double>(n) / static_cast<double>(pixels);
}

void OverdrawCount::Add(const OverdrawCount& o) {
    pixels += o.pixels;
    shadings += o.shadings;
    once += o.once;
    twice += o.twice;
    more += o.more;
}

OverdrawCount CountOverdraw(std::span<const std::uint8_t> counts) {
    std::array<long long, 256> histogram{};
    for (std::uint8_t c : counts) ++histogram[c];
    OverdrawCount r;
    r.pixels = static_cast<long long>(counts.size());
    r.once = histogram[1];
    r.twice = histogram[2];
    for (int c = 1; c < 256; ++c) {
        r.shadings += histogram[static_cast<std::size_t>(c)] * c;
        if (c >= 3) r.more += histogram[static_cast<std::size_t>(c)];
    }
    return r;
}

Color OverdrawHeat(int times) {
    static const Color kSteps[] = {
        {0, 0, 0, 1},           // never shaded
        {0.10f, 0.20f, 0.75f, 1},  // once
        {0.10f, 0.70f, 0.25f, 1},  // twice
        {0.95f, 0.90f, 0.15f, 1},
        {1.00f, 0.55f, 0.10f, 1},
        {0.90f, 0.10f, 0.10f, 1},
        {1, 1, 1, 1},  // six times and more
    };
    constexpr int kLast = static_cast<int>(std::size(kSteps)) - 1;
    return kSteps[std::clamp(times, 0, kLast)];
}

Image OverdrawPicture(std::span<const std::uint8_t> counts, int width, int height) {
    Image img(width, height);
    std::array<std::array<std::uint8_t, 4>, 7> bytes{};
    for (int i = 0; i < 7; ++i) {
        Color c = OverdrawHeat(i);
        bytes[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(c.r * 255 + 0.5f),
                                              static_cast<std::uint8_t>(c.g * 255 + 0.5f),
                                              static_cast<std::uint8_t>(c.b * 255 + 0.5f), 255};
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t from = static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) +
                                     static_cast<std::size_t>(x);
            const int c = from < counts.size() ? std::min<int>(counts[from], 6) : 0;
            std::copy_n(bytes[static_cast<std::size_t>(c)].data(), 4,
                        &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(x)) * 4]);
        }
    return img;
}

}  // namespace engine
