// A fresh toolkit on the headless kit for every test, with helpers to drive frames and the mouse.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "kit/headless.h"
#include "kit/kit.h"
#include "orbel/orbel.h"

namespace orbel_test {

namespace hl = kit::headless;

class GuiTest : public ::testing::Test {
protected:
    static constexpr int frame_ms = 20;  // the screen opens at 50 Hz

    void SetUp() override { start(1, 1); }
    void TearDown() override { orbel::gui_stop(); }

    static void start(int pointer_set, int sound) {
        hl::init_headless_platform();
        kit::open_graphics(800, 600, 0, 1000 / frame_ms);
        orbel::MouseState::reset();
        orbel::toolkit() = orbel::Toolkit{};
        orbel::gui_start(pointer_set, sound);
    }

    // One toolkit frame; its draw calls stay in current_frame_calls() until the next frame.
    static void frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            kit::flip_frame();
            orbel::gui_frame();
        }
    }
    static void press_at(int x, int y) {
        hl::move_pointer(x, y);
        hl::press_button(1);
        frame();
    }
    static void move_to(int x, int y) {
        hl::move_pointer(x, y);
        frame();
    }
    static void release() {
        hl::release_button(1);
        frame();
    }
    // Press and release over (x, y) in two frames; returns after the frame of the release.
    static void click_at(int x, int y) {
        press_at(x, y);
        release();
    }

    static std::vector<hl::DrawCall> calls_of(const kit::ImageRef& image) {
        std::vector<hl::DrawCall> found;
        for (const auto& call : hl::current_frame_calls())
            if (call.op == hl::DrawOp::image && image && call.image == image.get()) found.push_back(call);
        return found;
    }
    static bool drawn(const kit::ImageRef& image) { return !calls_of(image).empty(); }
    static std::vector<hl::DrawCall> texts() {
        std::vector<hl::DrawCall> found;
        for (const auto& call : hl::current_frame_calls())
            if (call.op == hl::DrawOp::text) found.push_back(call);
        return found;
    }
    // The ways a gadget's input is refused, each switched on and off again: the gadget disabled,
    // its window held inactive (as under a modal box), a drop-down list or a menu open.
    using Block = std::pair<const char*, std::function<void(bool)>>;
    static std::vector<Block> input_blocks(orbel::Gadget& gadget, const orbel::WindowRef& window) {
        return {
            {"disabled", [&gadget](bool on) { gadget.disabled = on; }},
            {"window inactive",
             [window](bool on) {
                 orbel::toolkit().activation_enabled = on ? 0 : 1;
                 on ? orbel::toolkit().desktop->activate() : window->activate();
             }},
            {"popup open", [](bool on) { orbel::toolkit().popup_open = on; }},
            {"menu open", [](bool on) { orbel::toolkit().menu_open = on; }},
        };
    }

    static int plays_of(const kit::SoundRef& sound) {
        const auto& events = hl::sound_events();
        return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const hl::SoundEvent& e) {
            return e.op == hl::SoundOp::play && e.sound == sound.get();
        }));
    }
};

}  // namespace orbel_test
