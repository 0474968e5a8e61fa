// The local table of the best games, kept in the score file and shown in the high-score window.
#pragma once

#include <optional>
#include <string>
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
// Writes the table to the score file; once it is there, the replays of games no longer in it are
// removed (a failed save leaves the file and the replays as they were).
kit::SaveResult save_score_table();
// The same, telling the player when it failed.
void save_score_table_or_alert();
void clear_score_table();
// The finished game's score beats the best one.
bool is_new_high_score();
// The finished game becomes row 1; the other rows move down one place and the last is dropped.
void insert_high_score();
// The replay of the entry's game: the kept file, or else the game that just ended when it is that
// entry's (its file could not be written). Nothing for placeholders and games of older versions.
std::optional<std::string> replay_of_entry(const ScoreEntry& entry);

}  // namespace quorvane
