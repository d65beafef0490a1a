// Heap allocations per frame of the headless game played by the bot, in a steady run: frames
// that lay a tile (cloning a template allocates) are counted apart from all the others, whose
// goal is zero. Both C++ allocations and the C library's (Box2D and SQLite allocate with
// malloc) count. Prints the figures and the worst offenders' frame numbers; with
// FRAME_ALLOCS_TRACE=N, also the call stacks of the first N allocations in steady frames.
// The counting operators below pair malloc with free; the compiler cannot see that they match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "app/Bot.h"
#include "app/RunLog.h"
#include "engine/core/Simulation.h"
#include "engine/render/Renderer.h"
#include "game/core/GameManager.h"
#include "game/course/GroundManager.h"
#include "game/course/Tile.h"
#include "game/scene/GameScene.h"

#include <execinfo.h>
#include <unistd.h>
namespace {
std::atomic<long long> gAllocations{0};
// Call stacks of the allocations in the frame being stepped, kept without allocating and shown
// after the frame only when it turns out to be a steady one (FRAME_ALLOCS_TRACE=N: N of them).
constexpr int kStackDepth = 14;
constexpr int kStacksPerFrame = 32;
struct Stack {
    void* frames[kStackDepth];
    int depth;
};
Stack gStacks[kStacksPerFrame];
int gStackCount = 0;
bool gTracing = false;
void Note() {
    if (!gTracing || gStackCount >= kStacksPerFrame) return;
    gTracing = false;  // backtrace may allocate itself
    Stack& s = gStacks[gStackCount++];
    s.depth = backtrace(s.frames, kStackDepth);
    gTracing = true;
}
void ShowStacks(long long frame) {
    for (int i = 0; i < gStackCount; ++i) {
        std::fprintf(stderr, "-- frame %lld, allocation %d\n", frame, i + 1);
        std::fflush(stderr);
        backtrace_symbols_fd(gStacks[i].frames, gStacks[i].depth, STDERR_FILENO);
    }
}
}  // namespace

// The C library's allocation functions, replaced for the whole program: they count and pass
// on to glibc's own. The malloc under operator new is counted once, as the new.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
namespace {
bool gInNew = false;
void Count() {
    ++gAllocations;
    Note();
}
}  // namespace
extern "C" void* malloc(std::size_t n) {
    if (!gInNew) Count();
    return __libc_malloc(n);
}
extern "C" void* calloc(std::size_t count, std::size_t size) {
    Count();
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, std::size_t n) {
    Count();
    return __libc_realloc(p, n);
}

void* operator new(std::size_t n) {
    Count();
    gInNew = true;
    void* p = std::malloc(n ? n : 1);
    gInNew = false;
    if (p) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 20000;
    engine::SimulationConfig config;
    config.seed = 1;
    engine::Simulation sim(config);
    flonkit::BuildGameScene(sim.GetEngine());
    sim.GetEngine().SystemOf<engine::Renderer>().SetCollectUnshownFrames(false);
    flonkit::Bot bot(1);
    flonkit::GameManager& game = *flonkit::GameManager::Current;
    // Warm-up: play pressed on the home screen, the first run's ball, the first sounds.
    for (int i = 0; i < 480; ++i) {
        if (auto pressed = bot.ScreenButton(sim.GetEngine(), true, false)) sim.Tap(*pressed);
        sim.Step(1);
    }

    int traceLeft = std::getenv("FRAME_ALLOCS_TRACE") ? std::atoi(std::getenv("FRAME_ALLOCS_TRACE")) : 0;
    if (traceLeft > 0) {
        void* warm[1];
        backtrace(warm, 1);  // loads the unwinder before anything is counted
    }
    long long steadyFrames = 0, steadyAllocs = 0, layingFrames = 0, layingAllocs = 0, framesWithAllocs = 0;
    std::vector<std::pair<long long, long long>> worst;
    for (int i = 0; i < frames; ++i) {
        if (auto pressed = bot.ScreenButton(sim.GetEngine(), true, false)) sim.Tap(*pressed);
        else if (bot.WantsTap(sim.GetEngine())) sim.Tap(flonkit::Bot::TapPosition(sim.GetEngine()));
        int lastIndex = game.groundManager->tileList.empty() ? -1 : game.groundManager->tileList.back()->Index;
        bool hadBall = game.activePlayerManager != nullptr;
        long long before = gAllocations.load();
        gStackCount = 0;
        gTracing = traceLeft > 0;
        sim.Step(1);
        gTracing = false;
        long long made = gAllocations.load() - before;
        int nowIndex = game.groundManager->tileList.empty() ? -1 : game.groundManager->tileList.back()->Index;
        // Laying tiles, and making or clearing away a ball, clone templates.
        bool laying = nowIndex != lastIndex || hadBall != (game.activePlayerManager != nullptr);
        if (laying) {
            ++layingFrames;
            layingAllocs += made;
        } else {
            ++steadyFrames;
            steadyAllocs += made;
            if (made > 0) {
                if (traceLeft > 0) {
                    ShowStacks(sim.FrameCount());
                    traceLeft -= gStackCount;
                }
                ++framesWithAllocs;
                if (worst.size() < 5) worst.emplace_back(sim.FrameCount(), made);
            }
        }
    }
    std::printf("steady frames: %lld, allocations %lld (%.3f per frame), frames with any: %lld\n", steadyFrames,
                steadyAllocs, steadyFrames ? static_cast<double>(steadyAllocs) / static_cast<double>(steadyFrames) : 0.0,
                framesWithAllocs);
    std::printf("frames that lay a tile or make a ball: %lld, allocations %lld (%.1f per frame)\n", layingFrames,
                layingAllocs, layingFrames ? static_cast<double>(layingAllocs) / static_cast<double>(layingFrames) : 0.0);
    for (auto [frame, n] : worst) std::printf("  frame %lld: %lld allocations\n", frame, n);
    return 0;
}
