// What the runners do around each frame: the --frames limit.
#include "app/runner/PlayDriver.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

using namespace Vantage;

// Frames drawn while the window is away count toward --frames as stepped ones do: a limited run ends
// after its frames whatever the focus.
TEST(PlayDriver, PausedFramesCountTowardTheFrameLimit) {
    Engine::World world;
    Options options;
    options.frames = 4;
    PlayDriver driver(world, options);
    driver.BeforeFrame(1.0 / 60);
    driver.AfterFrame();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(driver.WantsFrame());
        driver.AfterPausedFrame();
    }
    EXPECT_TRUE(driver.WantsFrame());
    driver.AfterPausedFrame();
    EXPECT_FALSE(driver.WantsFrame());
    EXPECT_EQ(driver.ExitCode(), 0);
}
