// A controller plugged in, pressed, steered and pulled out while the program runs, as the real
// backend sees it: SDL's virtual controller sends the same device, button and axis events as a pad
// on a USB port, and the kit's pad surface must follow them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>

#include "kit/kit.h"

namespace {

class SdlPad : public ::testing::Test {
protected:
    void SetUp() override {
        kit::init_platform();
        kit::open_graphics(800, 600, 0, 60);
    }
    void TearDown() override {
        if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
        kit::shutdown_platform();
    }

    // Plugs in a virtual controller with every standard button and axis.
    void plug_in() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test pad";
        device_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(device_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(device_);
        ASSERT_NE(joystick_, nullptr) << SDL_GetError();
    }
    void pull_out() {
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        ASSERT_EQ(SDL_JoystickDetachVirtual(device_), 0) << SDL_GetError();
        device_ = -1;
    }

    // Runs frames until the kit shows what is expected (events arrive over a few frames).
    static bool within_frames(const std::function<bool()>& seen) {
        for (int frame = 0; frame < 300; ++frame) {
            kit::delay_ms(5);
            if (seen()) return true;
        }
        return false;
    }

    int device_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

TEST_F(SdlPad, PluggedInPressedSteeredAndPulledOut) {
    EXPECT_FALSE(kit::pad_connected());
    plug_in();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(within_frames([] { return kit::pad_connected(); })) << "the plugged-in pad was not opened";

    SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_A, 1);
    ASSERT_TRUE(within_frames([] { return kit::pad_down(kit::pad::a); })) << "A held was not seen";
    EXPECT_EQ(kit::pad_hit(kit::pad::a), 1);
    SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_A, 0);
    EXPECT_TRUE(within_frames([] { return !kit::pad_down(kit::pad::a); }));

    SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_START, 1);
    ASSERT_TRUE(within_frames([] { return kit::pad_down(kit::pad::start); }));
    EXPECT_FALSE(kit::pad_down(kit::pad::a));
    SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_START, 0);

    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, SDL_JOYSTICK_AXIS_MAX);
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MAX);
    ASSERT_TRUE(within_frames([] { return kit::pad_axis(kit::pad::left_x) > 0.99f; })) << "the stick was not seen";
    ASSERT_TRUE(within_frames([] { return kit::pad_axis(kit::pad::trigger_right) > 0.99f; }));
    EXPECT_FLOAT_EQ(kit::pad_axis(kit::pad::left_y), 0.0f);

    // Pulled out while steering: nothing stays held or deflected.
    pull_out();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(within_frames([] { return !kit::pad_connected(); })) << "the pulled-out pad still shows";
    EXPECT_EQ(kit::pad_axis(kit::pad::left_x), 0.0f);
    EXPECT_EQ(kit::pad_axis(kit::pad::trigger_right), 0.0f);

    // Plugged in again, it works again.
    plug_in();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(within_frames([] { return kit::pad_connected(); }));
    SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_B, 1);
    EXPECT_TRUE(within_frames([] { return kit::pad_down(kit::pad::b); }));
}

}  // namespace
