// Keyboard and mouse state as the backends deliver it and the input operations read it.
#pragma once

#include <array>
#include <deque>

namespace kit::detail {

struct InputState {
    std::array<bool, 256> key_held{};
    std::array<int, 256> key_hits{};
    std::deque<char32_t> chars;
    int mouse_x = 0, mouse_y = 0, mouse_z = 0;
    std::array<bool, 4> button_held{};
    std::array<int, 4> button_hits{};
    bool close_requested = false;

    // A button pressed and released before the program looked at it (a quick click, a touchpad
    // tap) still reads as held until the end of the frame that read it, so that code polling once
    // a frame sees the press and then the release.
    std::array<bool, 4> button_seen{};  // mouse_down has read the button since its last press
    std::array<bool, 4> button_release_pending{};

    // A key going down (auto-repeat is not a new press) or up.
    void key_event(int vk, bool down);
    void char_typed(char32_t code_point);
    void button_event(int button, bool down);
    // A frame ends: releases held back until the program had seen the press take effect.
    void end_frame();
    // Everything is let go (the window lost the focus).
    void release_all();
    void reset();
};

InputState& input_state();

}  // namespace kit::detail
