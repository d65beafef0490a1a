// A few shared painter threads for the pictures made in code (textures painted ahead of their
// first use), so that a screen of many pictures does not start a thread for each. A picture
// that is needed before a painter has got to it is painted there and then by whoever needs it.
#pragma once

#include <functional>
#include <memory>

#include "engine/render/Image.h"

namespace engine {

class PaintJob {
public:
    explicit PaintJob(std::function<Image()> paint) : paint_(std::move(paint)) {}
    // The picture: painted here if no painter has started it, otherwise waited for.
    Image Take();
    // A painter's turn: paints it unless it was taken first.
    void Run();

private:
    struct State;
    std::function<Image()> paint_;
    std::shared_ptr<State> state_ = MakeState();
    static std::shared_ptr<State> MakeState();
};

// Queues `paint` for the shared painters (two threads, started at the first job).
std::shared_ptr<PaintJob> PaintLater(std::function<Image()> paint);

// Waits for the painters to finish the pictures in hand and stops them; pictures still queued
// are painted by whoever takes them. Called when a renderer goes, so that no painter is still
// drawing from what the program's exit is tearing down (the art's cached meshes among them).
void StopPainters();

}  // namespace engine
