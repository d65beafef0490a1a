// Per-frame dispatch of 1,000 active behaviours through the scene, against a plain loop of
// virtual calls on the same number of objects. Prints the ratio (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/Simulation.h"

namespace {

constexpr int kObjects = 1000;

struct Plain {
    virtual ~Plain() = default;
    virtual void Update() = 0;
};
struct PlainCounter final : Plain {
    int n = 0;
    void Update() override { benchmark::DoNotOptimize(++n); }
};
// A plain object as large as a behaviour, with its counter as far from the vtable pointer.
struct PlainSized final : Plain {
    char payload[48] = {};
    int n = 0;
    void Update() override { benchmark::DoNotOptimize(++n); }
};

class Counter final : public engine::Behaviour {
public:
    int n = 0;
    void Update() override { benchmark::DoNotOptimize(++n); }
};

void BM_PlainVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<Plain>> objects;
    for (int i = 0; i < kObjects; ++i) objects.push_back(std::make_unique<PlainCounter>());
    for (auto _ : state)
        for (auto& o : objects) o->Update();
}
BENCHMARK(BM_PlainVirtualLoop);

// The same loop with each object allocated beside a scene object's worth of other data, as a
// real scene lays them out: this separates the cost of memory layout from dispatch overhead.
void BM_PlainVirtualLoopSpread(benchmark::State& state) {
    std::vector<std::unique_ptr<Plain>> objects;
    std::vector<std::unique_ptr<char[]>> padding;
    for (int i = 0; i < kObjects; ++i) {
        padding.push_back(std::make_unique<char[]>(sizeof(engine::GameObject)));
        objects.push_back(std::make_unique<PlainSized>());
    }
    for (auto _ : state)
        for (auto& o : objects) o->Update();
}
BENCHMARK(BM_PlainVirtualLoopSpread);

void BM_SceneDispatchUpdate(benchmark::State& state) {
    engine::Simulation sim;
    for (int i = 0; i < kObjects; ++i) sim.GetScene().CreateObject("o").AddComponent<Counter>();
    sim.Step(2);  // past Start and the first frame, so the lists are settled
    for (auto _ : state) sim.GetScene().DispatchUpdate();
}
BENCHMARK(BM_SceneDispatchUpdate);

// A whole headless frame of the same scene, for reference (time, routines, destroy queue...).
void BM_WholeFrame(benchmark::State& state) {
    engine::Simulation sim;
    for (int i = 0; i < kObjects; ++i) sim.GetScene().CreateObject("o").AddComponent<Counter>();
    sim.Step(2);
    for (auto _ : state) sim.Step(1);
}
BENCHMARK(BM_WholeFrame);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (auto& r : runs) {
            if (r.benchmark_name() == "BM_PlainVirtualLoop") plain = r.GetAdjustedCPUTime();
            if (r.benchmark_name() == "BM_PlainVirtualLoopSpread") spread = r.GetAdjustedCPUTime();
            if (r.benchmark_name() == "BM_SceneDispatchUpdate") scene = r.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double plain = 0, spread = 0, scene = 0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.plain > 0 && reporter.scene > 0)
        std::printf("scene dispatch / plain virtual loop = %.2f (goal at most 1.5)\n"
                    "scene dispatch / plain loop over objects laid out like the scene's = %.2f\n",
                    reporter.scene / reporter.plain, reporter.scene / reporter.spread);
    benchmark::Shutdown();
    return 0;
}
