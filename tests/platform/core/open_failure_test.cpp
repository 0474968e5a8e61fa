// A screen that cannot be opened ends the program with the kit's message and a failure code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

#if !defined(_WIN32)  // Windows always has its desktop to open a window on
// With no display to reach (none named, or the named one not answering), SDL would carry on with a
// driver that draws into memory; the program must end instead of running unseen.
TEST(OpenGraphicsDeathTest, NoDisplayEndsTheProgramWithUnableToCreateGraphics) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* display : {"", ":9999"}) {
        SCOPED_TRACE(std::string("DISPLAY=") + display);
        EXPECT_EXIT(
            {
                if (*display) {
                    setenv("DISPLAY", display, 1);
                } else {
                    unsetenv("DISPLAY");
                }
                unsetenv("WAYLAND_DISPLAY");
                unsetenv("SDL_VIDEODRIVER");
                kit::init_platform();
                kit::open_graphics(800, 600, 32, 75);
            },
            ::testing::ExitedWithCode(1), "No display could be reached(.|\n)*Unable to create graphics");
    }
}
#endif
