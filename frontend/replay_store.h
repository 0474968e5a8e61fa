// The replays of the local table's games, kept in the folder "replays" beside the score file, one
// file per entry named after its score and level ("replays/4700-6.qrp"). The score file itself
// stays as it always was. Scores in the table are all different (a game enters only by beating
// the best), so the name finds the entry's game.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frontend/score_file.h"

namespace quorvane {

inline constexpr const char* replay_folder = "replays";

std::string replay_path(const ScoreEntry& entry);
// Writes the replay of the entry's game (kit::replace_file); the result says why when it failed.
kit::SaveResult store_replay(const ScoreEntry& entry, const std::string& bytes);
// The entry's replay; nothing when the game has none (placeholders, games from older versions).
std::optional<std::string> stored_replay(const ScoreEntry& entry);
// Removes the replays of games no longer in the table.
void prune_replays(const std::vector<ScoreEntry>& entries);

}  // namespace quorvane
