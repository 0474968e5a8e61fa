// What gameplay reads of the player's controls. Live, each read goes to the keyboard, the mouse
// and the pad, and what it returned is kept for the frame's replay record; in a replay the reads
// return what the record holds, so the game takes the very same path again.
#pragma once

#include <array>
#include <cstdint>

namespace quorvane {

namespace control {
inline constexpr int right = 0, left = 1, up = 2, down = 3, fire = 4;
inline constexpr int count = 5;
}  // namespace control

// Presses of one control kept for a frame at most. Gameplay only asks whether there were any, so
// a frame that took more (after a stall, presses pile up) plays the same with this many.
inline constexpr std::uint32_t max_recorded_presses = 255;

// One frame's reads: the controls seen held, and the presses taken, per control.
struct ControlFrame {
    std::uint8_t held = 0;  // bit per control
    std::array<std::uint32_t, control::count> presses{};

    bool operator==(const ControlFrame&) const = default;
};

struct PlayInput {
    bool replaying = false;
    bool played = false;  // update_game ran past its Esc test in this frame
    ControlFrame frame;   // live: what was read so far; replay: what is left to read
};
PlayInput& play_input();

// Held now (an arrow key, the D-pad or the stick; fire: Space, the left button, A or the trigger).
bool control_held(int which);
// Presses since the last time they were taken (a level start or a lost life flushes the keys).
int control_presses(int which);
// Esc or Start was pressed once: the game goes to the menu. Never in a replay.
bool pause_requested();
// The frame is a frame of play (not a paused one).
void begin_play_frame();

// Makes the next reads return this frame's record.
void replay_frame(const ControlFrame& frame);
// Takes this frame's record (live) and starts an empty one.
ControlFrame take_frame_reads();

}  // namespace quorvane
