/*
 * Stands between gameplay and the devices, so that live play and replay go through the same read
 * functions. Live, a read asks the devices and notes the answer in the current frame, which
 * take_frame_reads then hands over and empties. In a replay, replay_frame has to fill the frame
 * first, and the reads are answered from it.
 */
#include "game/play_input.h"

#include <algorithm>

#include "kit/input.h"
#include "shell/controls.h"

namespace quorvane {
namespace {

// A control and the keys, mouse button and pad buttons that work it.
struct ControlSources {
    int key;
    int mouse_button;  // 0: none
    int pad_button, pad_alternative;
};

// Indexed by the control constants, so the rows must stay in the order right, left, up, down,
// fire.
constexpr ControlSources sources[control::count] = {
    {kit::vk::right, 0, kit::pad::dpad_right, kit::pad::stick_right},
    {kit::vk::left, 0, kit::pad::dpad_left, kit::pad::stick_left},
    {kit::vk::up, 0, kit::pad::dpad_up, kit::pad::stick_up},
    {kit::vk::down, 0, kit::pad::dpad_down, kit::pad::stick_down},
    {kit::vk::space, 1, kit::pad::a, kit::pad::right_trigger},  // A and the right trigger are Space
};

bool held_live(const ControlSources& s) {
    return (s.mouse_button != 0 && kit::mouse_down(s.mouse_button)) || kit::key_down(s.key) ||
           pad_held(s.pad_button) || pad_held(s.pad_alternative);
}

// Every source is asked and the counts are added, so no press is left behind to turn up in a later
// read.
int presses_live(const ControlSources& s) {
    const int clicks = s.mouse_button != 0 ? kit::mouse_hit(s.mouse_button) : 0;
    return clicks + kit::key_hit(s.key) + pad_hits(s.pad_button) + pad_hits(s.pad_alternative);
}

std::uint8_t bit(int which) { return static_cast<std::uint8_t>(1u << which); }

}  // namespace

PlayInput& play_input() {
    static PlayInput input;
    return input;
}

bool control_held(int which) {
    PlayInput& in = play_input();
    if (in.replaying) return (in.frame.held & bit(which)) != 0;
    const bool held = held_live(sources[which]);
    // Bits are only added: a control that one read saw held stays held in the record for the whole
    // frame.
    if (held) in.frame.held |= bit(which);
    return held;
}

int control_presses(int which) {
    PlayInput& in = play_input();
    auto& taken = in.frame.presses[static_cast<std::size_t>(which)];
    if (in.replaying) {
        const auto presses = taken;
        taken = 0;  // taken once, as the keyboard gives them once
        return static_cast<int>(presses);
    }
    const int presses = presses_live(sources[which]);
    // The caller gets the full number and only the record is capped: 250 noted and 10 new are kept
    // as 255.
    taken = std::min(taken + static_cast<std::uint32_t>(presses), max_recorded_presses);
    return presses;
}

// A replay stops at the first test, so the Esc count is not even read.
bool pause_requested() { return !play_input().replaying && escape_hits() == 1; }

void begin_play_frame() { play_input().played = true; }

void replay_frame(const ControlFrame& frame) {
    PlayInput& in = play_input();
    in.frame = frame;
    in.played = false;
}

ControlFrame take_frame_reads() {
    PlayInput& in = play_input();
    const ControlFrame frame = in.frame;
    in.frame = {};
    in.played = false;
    return frame;
}

}  // namespace quorvane
