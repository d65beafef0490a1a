// The named keys: pressed for one frame, and taken first by whatever is drawn over the game.
#include <functional>

#include <gtest/gtest.h>

#include "engine/input/Input.h"

namespace {

using engine::InputInterceptor;
using engine::Key;

// Stands in for a window over the game. The function must be set before the input asks, since
// calling an empty std::function throws.
struct Taker final : InputInterceptor {
    std::function<bool(Kind)> takes;
    bool TakeInput(Kind kind, engine::Vector2) override { return takes(kind); }
};

constexpr Key kKeys[] = {Key::Up, Key::Down, Key::Left, Key::Right, Key::Submit, Key::Pause, Key::Back};

TEST(InputKeys, AKeyLastsOneFrameUnlessAWindowOverTheGameTakesIt) {
    using Kind = InputInterceptor::Kind;
    struct Case {
        const char* what;
        std::function<bool(Kind)> takes;  // nullptr: nothing over the game
        // Whether the game still sees the back key, and whether it sees the other keys.
        bool backReaches, othersReach;
    };
    const Case cases[] = {
        {"nothing over the game", nullptr, true, true},
        {"a banner that takes only its taps", [](Kind k) { return k == Kind::PointerDown; }, true, true},
        {"a window that closes on the back key", [](Kind k) { return k == Kind::Back; }, false, true},
        {"a modal dialog", [](Kind) { return true; }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Input input;
        Taker taker;
        // An empty function tests as false, so the first case runs with no interceptor at all.
        if (c.takes) {
            taker.takes = c.takes;
            input.AddInterceptor(&taker);
        }
        for (Key k : kKeys) {
            SCOPED_TRACE(static_cast<int>(k));
            input.PressKey(k);
            for (Key other : kKeys)
                EXPECT_FALSE(other != k && input.KeyPressed(other)) << "another key came with it";
            // The window that takes only Kind::Back must not stop the other keys, so they have to
            // be offered as some other kind.
            EXPECT_EQ(input.KeyPressed(k), k == Key::Back ? c.backReaches : c.othersReach);
            // Ending the frame clears the key, which also keeps one pass of the loop from leaking
            // into the next.
            input.EndFrame();
            EXPECT_FALSE(input.KeyPressed(k)) << "still down in the next frame";
        }
        input.PressBack();
        EXPECT_EQ(input.BackPressed(), c.backReaches);
        EXPECT_EQ(input.KeyPressed(Key::Back), c.backReaches) << "PressBack is the back key";
        // In the first case the taker was never added, so removing an unknown interceptor has to
        // be harmless.
        input.RemoveInterceptor(&taker);
    }
}

}  // namespace
