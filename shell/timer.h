// The gameplay clock, the one-shot millisecond timers on it, and the ticker that paces the main
// loop.
#pragma once

#include <cstdint>

#include "kit/time.h"

namespace quorvane {

// Gameplay time: it moves on by one frame slot of the 75 Hz ticker at the end of every frame
// (menu frames and the message box's too, so timers keep running while the game is paused), and
// never while a frame runs. A replay that counts the frames therefore sees the same times.
struct GameClock {
    std::int64_t slot = 0;  // frames since the program started
};
GameClock& game_clock();
inline constexpr int frame_slots_per_second = 75;
// The time at the start of the current frame slot, in whole milliseconds.
inline int game_ms() { return static_cast<int>(game_clock().slot * 1000 / frame_slots_per_second); }
// Ends the current frame slot: what a replay keeps of it is written, then the clock moves on.
void end_frame_slot();

// Expires once the clock is strictly past its due time and stays expired; a periodic event is
// restarted by replacing the timer with a new one.
struct Timer {
    int start_ms = 0;
    int due_ms = 0;

    Timer() = default;
    explicit Timer(int duration_ms) : start_ms(game_ms()), due_ms(start_ms + duration_ms) {}
    bool expired() const { return game_ms() > due_ms; }
};

struct Ticker {
    int period = 0;
    int last_tick = 0;
};

Ticker create_ticker(double rate);
// Returns once the next tick is due, with the number of ticks elapsed; missed ticks are skipped.
// Ends the frame slot.
int wait_ticker(Ticker& ticker);
// The same wait, leaving the gameplay clock alone (for screens that move it themselves).
int pace_ticker(Ticker& ticker);

}  // namespace quorvane
