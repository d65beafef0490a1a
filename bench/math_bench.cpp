// The portable elementary functions against the C library's float functions on the same
// inputs: what bit-identical results across builds cost. Prints each ratio. Linked without the
// physics backend, whose definitions of sinf, cosf... would stand in for the C library's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/math/Portable.h"

namespace {

// Angles and values of the size the game uses: a few turns either way, rates below one.
std::vector<float> Inputs() {
    std::vector<float> v;
    for (int i = 0; i < 1024; ++i) v.push_back(-20.0f + 40.0f * static_cast<float>(i) / 1024);
    return v;
}

template <class F>
void Run(benchmark::State& state, F f) {
    const std::vector<float> in = Inputs();
    for (auto _ : state)
        for (float x : in) benchmark::DoNotOptimize(f(x));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
}

void BM_CSinCos(benchmark::State& s) {
    Run(s, [](float x) { return std::sin(x) + std::cos(x); });
}
void BM_PortableSinCos(benchmark::State& s) {
    Run(s, [](float x) {
        engine::portable::SineCosine sc = engine::portable::SinCos(x);
        return sc.sin + sc.cos;
    });
}
void BM_CAtan2(benchmark::State& s) {
    Run(s, [](float x) { return std::atan2(x, 1.5f); });
}
void BM_PortableAtan2(benchmark::State& s) {
    Run(s, [](float x) { return engine::portable::Atan2(x, 1.5f); });
}
void BM_CPow(benchmark::State& s) {
    Run(s, [](float x) { return std::pow(0.135f, x * 0.01f); });
}
void BM_PortablePow(benchmark::State& s) {
    Run(s, [](float x) { return engine::portable::Pow(0.135f, x * 0.01f); });
}
void BM_CExp(benchmark::State& s) {
    Run(s, [](float x) { return std::exp(x); });
}
void BM_PortableExp(benchmark::State& s) {
    Run(s, [](float x) { return engine::portable::Exp(x); });
}
BENCHMARK(BM_CSinCos);
BENCHMARK(BM_PortableSinCos);
BENCHMARK(BM_CAtan2);
BENCHMARK(BM_PortableAtan2);
BENCHMARK(BM_CPow);
BENCHMARK(BM_PortablePow);
BENCHMARK(BM_CExp);
BENCHMARK(BM_PortableExp);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (auto& r : runs) time[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> time;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* f : {"SinCos", "Atan2", "Pow", "Exp"}) {
        double c = reporter.time[std::string("BM_C") + f], p = reporter.time[std::string("BM_Portable") + f];
        if (c > 0 && p > 0) std::printf("portable / C library %-6s = %.2f\n", f, p / c);
    }
    benchmark::Shutdown();
    return 0;
}
