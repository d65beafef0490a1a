// The icon decoder's cost on a real 512 x 512 PNG and JPEG (the baseline: what an icon at the
// size limit costs) against 249 KiB of PNG that inflate to 250 MiB, which must cost less than
// the baseline. Memory is the other half: run one benchmark under `/usr/bin/time -v` with
// --benchmark_filter=Inflating to see the bomb's peak (its refusal needs the picture's 1 MiB).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "engine/render/Image.h"
#include "engine/render/ImageIO.h"
#include "game/screens/IconDecode.h"

namespace {

// A picture at the size limit whose PNG fits the byte limit: smooth colour.
engine::Image Picture() {
    const int side = flonkit::kLargestIconSide;
    engine::Image image(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.Set(x, y, {static_cast<float>(x) / side, static_cast<float>(y) / side, static_cast<float>(x ^ y) / side, 1});
    return image;
}

void Decode(benchmark::State& state, const std::string& bytes, flonkit::IconError expected) {
    for (auto _ : state) {
        flonkit::DecodedIcon icon = flonkit::DecodeIcon(bytes);
        if (icon.error != expected) {
            state.SkipWithError(flonkit::FailureName(icon.error));
            break;
        }
        benchmark::DoNotOptimize(icon.image.rgba.data());
    }
    state.SetLabel(std::to_string(bytes.size() / 1024) + " KiB");
}

void Png512(benchmark::State& state) {
    std::vector<std::uint8_t> png = engine::EncodePng(Picture(), true);
    Decode(state, std::string(png.begin(), png.end()), flonkit::IconError::None);
}

void Jpeg512(benchmark::State& state) {
    engine::Image picture = Picture();
    std::string jpeg;
    auto append = [](void* to, void* data, int size) { static_cast<std::string*>(to)->append(static_cast<char*>(data), size); };
    stbi_write_jpg_to_func(append, &jpeg, picture.width, picture.height, 4, picture.rgba.data(), 90);
    Decode(state, jpeg, flonkit::IconError::None);
}

void InflatingTo250MiB(benchmark::State& state) {
    std::ifstream in(FLONKIT_SOURCE_DIR "/tests/game/screens/icons/inflates-to-250mib.png", std::ios::binary);
    Decode(state, {std::istreambuf_iterator<char>(in), {}}, flonkit::IconError::NotAnImage);
}

BENCHMARK(Png512)->Unit(benchmark::kMillisecond);
BENCHMARK(Jpeg512)->Unit(benchmark::kMillisecond);
BENCHMARK(InflatingTo250MiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
