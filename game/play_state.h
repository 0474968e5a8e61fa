// Score, lives, level and the current ship: the state of the game being played.
#pragma once

#include <memory>
#include <string>

#include "shell/timer.h"

namespace quorvane {

struct Ship;

struct PlayState {
    int score = 0;          // what the HUD shows, counted up one point per frame
    int score_pending = 0;  // points awarded and being counted into score
    int score_counted = 0;  // how many of score_pending are counted already
    Timer score_tick_timer;
    int lives = 5;
    int max_lives = 5;
    int level = 1;
    std::shared_ptr<Ship> ship;
    int ship_active = 0;  // 0: untouchable, cannot collect bonuses
    int rock_count = 0;   // rocks seen by the last rock pass
    std::string back_layer1 = "Back01";
    std::string back_layer2 = "Back00";
    std::string back_layer3 = "Back06";
};

PlayState& play();

// The play state of a new game: score, lives, level and the rock count as at the program's start
// (the ship, its weapon and the score's count-up timer are the caller's).
void reset_play_state();
void add_score(int points);
void tick_score();
// Adds at once the points not counted yet (before a game's score is final) and ends the count.
void flush_score();

}  // namespace quorvane
