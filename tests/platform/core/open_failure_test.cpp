// A screen that cannot be opened ends the program with the kit's message and a failure code.
#include <gtest/gtest.h>

#include <cstdlib>

#include "kit/graphics.h"
#include "kit/headless.h"
#include "kit/system.h"

TEST(OpenGraphicsDeathTest, AModeThatDoesNotExistEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            kit::headless::init_headless_platform();
            kit::open_graphics(800, 600, 17, 75);
        },
        ::testing::ExitedWithCode(1), "Graphics mode does not exist");
}

TEST(OpenGraphicsDeathTest, NoDisplayEndsTheProgramWithUnableToCreateGraphics) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            setenv("SDL_VIDEODRIVER", "x11", 1);
            kit::init_platform();
            kit::open_graphics(800, 600, 32, 75);
        },
        ::testing::ExitedWithCode(1), "Unable to create graphics");
}
