#include "game/play_state.h"

namespace quorvane {

PlayState& play() {
    static PlayState p;
    return p;
}

void reset_play_state() {
    PlayState& p = play();
    p.score = 0;
    p.score_pending = 0;
    p.score_counted = 0;
    p.lives = 5;
    p.level = 1;
    // The last rock pass of the game before counted its field: a new game has seen none yet.
    p.rock_count = 0;
}

void add_score(int points) { play().score_pending += points; }

void tick_score() {
    PlayState& p = play();
    if (p.score_pending > 0 && p.score_tick_timer.expired()) {
        p.score += 1;
        p.score_counted += 1;
        if (p.score_counted >= p.score_pending) {
            p.score_pending = 0;
            p.score_counted = 0;
        }
        p.score_tick_timer = Timer(6);
    }
}

void flush_score() {
    PlayState& p = play();
    p.score += p.score_pending - p.score_counted;
    // Counted now: the rest of the frame that ended the game must not count them a second time.
    p.score_pending = 0;
    p.score_counted = 0;
}

}  // namespace quorvane
