// The local table of the best games, kept in the score file and shown in the high-score window.
#pragma once

#include <vector>

#include "frontend/score_file.h"

namespace quorvane {

struct ScoreTable {
    std::vector<ScoreEntry> entries;  // best first
};

ScoreTable& score_table();

// Appends five placeholder entries and sorts.
void default_score_table();
// Reads the score file (creating it first when there is none) and fills the window's local rows.
void load_score_table();
void save_score_table();
void clear_score_table();
// The finished game's score beats the best one.
bool is_new_high_score();
// The finished game becomes row 1; the other rows move down one place and the last is dropped.
void insert_high_score();

}  // namespace quorvane
