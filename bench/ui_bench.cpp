// Layout and hit testing of a 200-element screen (a scrolling shop list of 50 windows, each
// a button with a background, an icon and a label) once per frame, then a whole UI frame
// with a held pointer and drawing. The baseline lays out and hit-tests 200 plain rectangles
// in an array with the same anchor arithmetic; the ratio is printed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Simulation.h"
#include "engine/ui/UI.h"

namespace {

constexpr int kWindows = 50;  // four drawn elements each

struct NullOverlay final : engine::Overlay2D {
    int quads = 0;
    void DrawQuad(const engine::Quad2D&) override { ++quads; }
};

engine::Image FakeRaster(std::string_view text, const engine::TextStyle& style) {
    return engine::Image(static_cast<int>(text.size() * style.sizePixels * 0.5f), static_cast<int>(style.sizePixels));
}

struct ShopScene {
    ShopScene() : ui(sim.GetEngine().SystemOf<engine::UiSystem>()) {
        ui.SetTextRasterizer(FakeRaster);
        engine::Scene& scene = sim.GetScene();
        auto& home = engine::MakeScreen(scene, "HomeCanvas", 0).Object();
        engine::MakeElement(scene, home, "Background", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {0, 0}})
            .AddComponent<engine::UiImage>(engine::Color{0.1f, 0.1f, 0.2f, 1});
        auto& shop = engine::MakeScreen(scene, "ShopCanvas", 1).Object();
        auto& panel = engine::MakeElement(scene, shop, "CharsPanel", {.sizeDelta = {500, 800}});
        panel.AddComponent<engine::UiImage>(engine::Color{0.2f, 0.2f, 0.2f, 1});
        auto& content = engine::MakeElement(
            scene, panel, "Panel",
            {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .sizeDelta = {0, 175.0f * (kWindows / 2)}});
        panel.AddComponent<engine::UiScrollView>(&content);
        for (int i = 0; i < kWindows; ++i) {
            auto& window = engine::MakeElement(scene, content, "CharWindow" + std::to_string(i + 1),
                                               {.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}, .pivot = {0.5f, 1},
                                                .anchoredPosition = {i % 2 ? 80.0f : -80.0f, -175.0f * (i / 2)},
                                                .sizeDelta = {150, 165}});
            window.AddComponent<engine::UiImage>();
            window.AddComponent<engine::UiButton>().AddListener([] {});
            engine::MakeElement(scene, window, "ItemBackground", {.sizeDelta = {120, 120}})
                .AddComponent<engine::UiImage>(engine::Color{0, 0.75f, 1, 1});
            engine::MakeElement(scene, window, "QuestionBackground", {.sizeDelta = {60, 60}})
                .AddComponent<engine::UiImage>()
                .raycastTarget = false;
            engine::MakeElement(scene, window, "Text", {.anchorMin = {0, 0}, .anchorMax = {1, 0}, .sizeDelta = {0, 30}})
                .AddComponent<engine::UiText>("250", 24);
        }
        ui.Layout();
    }
    engine::Simulation sim;
    engine::UiSystem& ui;
};

struct PlainRect {
    engine::Vector2 anchorMin, anchorMax, pivot, position, size;
    engine::UiBounds out;
};

void BM_PlainRectsLayoutAndHit(benchmark::State& state) {
    std::vector<PlainRect> rects(4 * kWindows);
    for (std::size_t i = 0; i < rects.size(); ++i)
        rects[i] = {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {float(i % 2) * 160 - 80, -175.0f * float(i / 8)}, {150, 165}, {}};
    const engine::UiBounds parent{{20, 80}, {520, 880}};
    engine::Vector2 point{270, 480};
    for (auto _ : state) {
        for (auto& r : rects) {
            engine::Vector2 ps = parent.Size();
            engine::Vector2 aMin{parent.min.x + ps.x * r.anchorMin.x, parent.min.y + ps.y * r.anchorMin.y};
            engine::Vector2 aMax{parent.min.x + ps.x * r.anchorMax.x, parent.min.y + ps.y * r.anchorMax.y};
            engine::Vector2 span = aMax - aMin, size = span + r.size;
            engine::Vector2 pivot{aMin.x + span.x * r.pivot.x + r.position.x, aMin.y + span.y * r.pivot.y + r.position.y};
            r.out = {{pivot.x - size.x * r.pivot.x, pivot.y - size.y * r.pivot.y},
                     {pivot.x + size.x * (1 - r.pivot.x), pivot.y + size.y * (1 - r.pivot.y)}};
        }
        const PlainRect* hit = nullptr;
        for (std::size_t i = rects.size(); i-- > 0;)
            if (rects[i].out.Contains(point)) {
                hit = &rects[i];
                break;
            }
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_PlainRectsLayoutAndHit);

// One layout of every element and one hit test: what the UI does with the pointer each frame.
void BM_UiLayoutAndHitTest(benchmark::State& state) {
    ShopScene s;
    engine::Vector2 point{270, 480};
    for (auto _ : state) benchmark::DoNotOptimize(s.ui.HitTest(point));
    state.counters["elements"] = static_cast<double>(s.ui.DrawnElementCount());
}
BENCHMARK(BM_UiLayoutAndHitTest);

// A whole frame of the UI: layout, a held pointer dragging the list, animations, then drawing.
void BM_UiFrameWithDraw(benchmark::State& state) {
    ShopScene s;
    engine::Input& input = s.sim.GetEngine().GetInput();
    NullOverlay overlay;
    input.PressPointer({270, 480});
    float y = 480;
    for (auto _ : state) {
        y = y > 700 ? 300 : y + 3;
        input.MovePointer({270, y});
        s.ui.AfterUpdate();
        s.ui.DrawOverlay(overlay);
    }
    state.counters["quads/frame"] = benchmark::Counter(overlay.quads, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UiFrameWithDraw);

// Prints the per-frame times and the ratio of the UI's layout and hit test to the baseline.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            std::string name = r.benchmark_name();
            if (name == "BM_PlainRectsLayoutAndHit") plain_ = r.GetAdjustedRealTime();
            if (name == "BM_UiLayoutAndHitTest") ui_ = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (plain_ > 0 && ui_ > 0)
            std::printf("UI layout + hit test of %d elements: %.1f us per frame, %.1fx the plain baseline\n",
                        4 * kWindows, ui_ / 1000.0, ui_ / plain_);
    }

private:
    double plain_ = 0, ui_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
