// Painting the screens' pictures at the sizes the screens ask for: each should stay within a
// few milliseconds so that start-up can paint them all off the main thread.
#include <benchmark/benchmark.h>

#include "game/art/Textures.h"
#include "game/art/UiArt.h"

namespace art = flonkit::art;

static void BM_AllIcons96(benchmark::State& state) {
    for (auto _ : state)
        for (int i = 0; i < art::kIconCount; ++i) benchmark::DoNotOptimize(art::IconImage(static_cast<art::Icon>(i), 96));
}
BENCHMARK(BM_AllIcons96)->Unit(benchmark::kMillisecond);

static void BM_Medal128(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(art::MedalImage(art::Medal::Gold, 128));
}
BENCHMARK(BM_Medal128)->Unit(benchmark::kMillisecond);

static void BM_Badge320x96(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(art::NewRecordBadgeImage(320, 96));
}
BENCHMARK(BM_Badge320x96)->Unit(benchmark::kMillisecond);

static void BM_Hand128(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(art::HandImage(1, 128));
}
BENCHMARK(BM_Hand128)->Unit(benchmark::kMillisecond);

// A portrait paints its costume's skin and face parts for itself.
static void BM_Portrait128(benchmark::State& state) {
    int id = art::kFirstCostume;
    for (auto _ : state) {
        benchmark::DoNotOptimize(art::CostumePortrait(id, 128));
        id = id == art::kLastCostume ? art::kFirstCostume : id + 1;
    }
}
BENCHMARK(BM_Portrait128)->Unit(benchmark::kMillisecond);

static void BM_Title480x200(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(art::TitleImage(480, 200));
}
BENCHMARK(BM_Title480x200)->Unit(benchmark::kMillisecond);

static void BM_StageLight256(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(art::StageLightImage(256));
}
BENCHMARK(BM_StageLight256)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
