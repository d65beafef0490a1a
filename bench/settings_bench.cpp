// Settings store reads against a plain std::unordered_map of the same 64 keys, measured in the
// same run, and the cost of flushing 20 writes to a real file. Prints "read ... / map = X" at
// the end and fails (exit code 1) when a store read costs more than three map lookups.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <unistd.h>

#include "engine/store/SettingsStore.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKeyCount = 64;  // about what the game keeps
constexpr double kReadLimit = 3.0;

const std::vector<std::string>& Keys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> made;
        for (int i = 0; i < kKeyCount; ++i) {
            made.push_back("charCostumeStatus" + std::to_string(i));  // the length of a real key
        }
        return made;
    }();
    return keys;
}

const fs::path& BenchDir() {
    static const fs::path dir = [] {
        fs::path made = fs::temp_directory_path() / ("flonkit-settings-bench-" + std::to_string(::getpid()));
        fs::remove_all(made);
        fs::create_directories(made);
        return made;
    }();
    return dir;
}

std::unique_ptr<engine::SettingsStore> OpenStore(const char* name) {
    engine::OpenResult opened = engine::SettingsStore::Open(BenchDir() / name);
    if (!opened.store || !opened.store->IsPersistent()) {
        std::fprintf(stderr, "cannot open the bench store: %s\n", opened.message.c_str());
        std::exit(2);
    }
    return std::move(opened.store);
}

void FillStore(engine::SettingsStore& store) {
    for (int i = 0; i < kKeyCount; ++i) {
        store.SetInt(Keys()[static_cast<std::size_t>(i)], i);
    }
}

void MapLookup(benchmark::State& state) {
    std::unordered_map<std::string, int> map;
    for (int i = 0; i < kKeyCount; ++i) {
        map.emplace(Keys()[static_cast<std::size_t>(i)], i);
    }
    std::size_t next = 0;
    for (auto _ : state) {
        auto it = map.find(Keys()[next++ % kKeyCount]);
        benchmark::DoNotOptimize(it->second);
    }
}

void ReadStore(benchmark::State& state, engine::SettingsStore& store) {
    std::size_t next = 0;
    for (auto _ : state) {
        std::optional<std::int32_t> value = store.GetInt(std::string_view(Keys()[next++ % kKeyCount]));
        benchmark::DoNotOptimize(value);
    }
}

void ReadPending(benchmark::State& state) {
    auto store = OpenStore("pending.db");
    FillStore(*store);  // never flushed while reading
    ReadStore(state, *store);
}

void ReadStored(benchmark::State& state) {
    {
        auto writer = OpenStore("stored.db");
        FillStore(*writer);
    }
    auto store = OpenStore("stored.db");  // every value loaded from the file
    ReadStore(state, *store);
}

void FlushTwentyWrites(benchmark::State& state) {
    auto store = OpenStore("flush.db");  // kept from an earlier run of this benchmark
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            const std::string& key = Keys()[static_cast<std::size_t>(i)];
            store->SetInt(key, store->GetInt(key).value_or(0) + 1);  // a new value every time
        }
        auto start = std::chrono::steady_clock::now();
        engine::FlushStatus status = store->Flush();
        auto end = std::chrono::steady_clock::now();
        if (status != engine::FlushStatus::Written) {
            state.SkipWithError("flush wrote nothing or failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

BENCHMARK(MapLookup);
BENCHMARK(ReadPending);
BENCHMARK(ReadStored);
BENCHMARK(FlushTwentyWrites)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The console output, plus each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime() * Multiplier(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    static double Multiplier(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kSecond: return 1e9;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kMicrosecond: return 1e3;
        default: return 1;
        }
    }

    std::map<std::string, double> nanoseconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    int exitCode = 0;
    auto& ns = reporter.nanoseconds;
    if (ns.count("MapLookup")) {
        for (const char* read : {"ReadPending", "ReadStored"}) {
            if (ns.count(read)) {
                double ratio = ns[read] / ns["MapLookup"];
                bool within = ratio <= kReadLimit;
                std::printf("%s / map = %.2f (limit %.1f)%s\n", read, ratio, kReadLimit, within ? "" : "  OVER");
                exitCode = within ? exitCode : 1;
            }
        }
    }
    if (ns.count("FlushTwentyWrites/manual_time")) {
        std::printf("flush of 20 writes = %.1f us\n", ns["FlushTwentyWrites/manual_time"] / 1e3);
    }
    std::error_code ec;
    fs::remove_all(BenchDir(), ec);
    return exitCode;
}
