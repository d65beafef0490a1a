// A fixture for tests that draw in a real window: a virtual display (Xvfb) when there is no
// DISPLAY, software GL, and the window open before the test body runs. Skipped on a machine
// without Xvfb; any other reason for having no window fails the test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "engine/backends/sdl/Window.h"
#include "support/VirtualDisplay.h"
#include "support/WebBuild.h"

namespace testing_support {

class WindowTest : public testing::Test {
protected:
    explicit WindowTest(engine::WindowConfig config = {}) : config_(std::move(config)) {}

    void SetUp() override {
        SKIP_WITHOUT(kNoWindow);
        if (!display_.Ready()) {
            if (display_.Reason().find("not installed") != std::string::npos) GTEST_SKIP() << display_.Reason();
            FAIL() << display_.Reason();
        }
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        window = std::make_unique<engine::Window>(config_);
        ASSERT_TRUE(window->IsOpen()) << window->ErrorText();
    }

    VirtualDisplay display_;
    // Outlives whatever engine a test makes, whose renderer draws in its context.
    std::unique_ptr<engine::Window> window;

private:
    engine::WindowConfig config_;
};

}  // namespace testing_support
