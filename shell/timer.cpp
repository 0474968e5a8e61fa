/*
 * Keeps two times apart: a gameplay clock counted in frame slots, and real milliseconds that pace
 * the loop. wait_ticker advances the first, then paces by the second.
 */
#include "shell/timer.h"

#include "replay/recorder.h"

namespace quorvane {

GameClock& game_clock() {
    static GameClock clock;
    return clock;
}

void end_frame_slot() {
    recorder_end_frame();
    game_clock().slot += 1;
}

Ticker create_ticker(double rate) { return {static_cast<int>(1000.0 / rate), kit::millisecs()}; }

int wait_ticker(Ticker& ticker) {
    end_frame_slot();
    return pace_ticker(ticker);
}

int pace_ticker(Ticker& ticker) {
    const int now = kit::millisecs();
    int ticks = (now - ticker.last_tick) / ticker.period;
    if (ticks == 0) {
        kit::delay_ms(ticker.last_tick + ticker.period - now);
        ticks = 1;
    }
    // Moves by whole periods, not to now: with a period of 13 and 30 ms gone, ticks is 2 and the 4
    // ms left over count towards the next tick.
    ticker.last_tick += ticks * ticker.period;
    return ticks;
}

}  // namespace quorvane
