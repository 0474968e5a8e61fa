// One-shot millisecond timers on the kit's clock, and the ticker that paces the main loop.
#pragma once

#include "kit/time.h"

namespace quorvane {

// Expires once the clock is strictly past its due time and stays expired; a periodic event is
// restarted by replacing the timer with a new one.
struct Timer {
    int start_ms = 0;
    int due_ms = 0;

    Timer() = default;
    explicit Timer(int duration_ms) : start_ms(kit::millisecs()), due_ms(start_ms + duration_ms) {}
    bool expired() const { return kit::millisecs() > due_ms; }
};

struct Ticker {
    int period = 0;
    int last_tick = 0;
};

Ticker create_ticker(double rate);
// Returns once the next tick is due, with the number of ticks elapsed; missed ticks are skipped.
int wait_ticker(Ticker& ticker);

}  // namespace quorvane
