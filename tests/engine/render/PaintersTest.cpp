#include "engine/render/Painters.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace engine {
namespace {

Image Filled(int size) {
    Image img(size, size);
    return img;
}

// A painter part-way through a picture when the painters stop finishes it before Stop returns:
// what it draws from (the art's cached meshes) may be gone right after.
TEST(Painters, StoppingWaitsForThePictureInHandAndLeavesQueuedOnesToTheirTaker) {
    std::atomic<bool> started{false}, finished{false};
    auto slow = PaintLater([&] {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
        return Filled(2);
    });
    while (!started) std::this_thread::yield();
    // Two painters: these two wait behind the slow one on at most one thread, so at least one of
    // them is still queued when the painters stop.
    std::atomic<int> painted{0};
    auto blocker = PaintLater([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ++painted;
        return Filled(3);
    });
    auto queued = PaintLater([&] {
        ++painted;
        return Filled(4);
    });
    StopPainters();
    EXPECT_TRUE(finished);
    int paintedAtStop = painted;
    EXPECT_EQ(slow->Take().width, 2);
    EXPECT_EQ(blocker->Take().width, 3);
    EXPECT_EQ(queued->Take().width, 4);
    EXPECT_EQ(painted, 2) << "each picture painted once, by a painter or by its taker (" << paintedAtStop << " at the stop)";

    // The next job starts the painters again.
    std::atomic<bool> ranOnPainter{false};
    const auto caller = std::this_thread::get_id();
    auto again = PaintLater([&] {
        ranOnPainter = std::this_thread::get_id() != caller;
        return Filled(5);
    });
    for (int i = 0; i < 200 && !ranOnPainter; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(again->Take().width, 5);
    EXPECT_TRUE(ranOnPainter);
}

}  // namespace
}  // namespace engine
