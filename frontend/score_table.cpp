#include "frontend/score_table.h"

#include <string>

#include "frontend/replay_store.h"
#include "frontend/save_alert.h"
#include "frontend/score_window.h"
#include "frontend/text_number.h"
#include "game/play_state.h"
#include "replay/recorder.h"
#include "shell/shell_state.h"

namespace quorvane {
namespace {

constexpr std::size_t shown_rows = 5;

// The replay of the game that just ended, when it is the entry's game.
const Replay* finished_replay_of(const ScoreEntry& entry) {
    const auto& replay = finished_replay();
    if (!replay || replay->final_score != entry.score || replay->final_level != entry.level) return nullptr;
    return &*replay;
}

// The replay of the game that just ended goes beside the score file with its entry.
void store_game_replay(const ScoreEntry& entry) {
    if (const Replay* replay = finished_replay_of(entry)) {
        alert_if_not_saved(store_replay(entry, encode_replay(*replay)), "The replay of this game could not be kept:",
                           "Its score is in the table all the same.");
    }
}


void show_local_rows() {
    auto& rows = score_window().local;
    const auto& entries = score_table().entries;
    for (std::size_t i = 0; i < entries.size() && i < shown_rows; ++i) {
        if (!rows[i].name) return;  // the window is not built
        rows[i].show(entries[i].name, std::to_string(entries[i].score), std::to_string(entries[i].level));
    }
}

}  // namespace

ScoreTable& score_table() {
    static ScoreTable table;
    return table;
}

void default_score_table() {
    auto& entries = score_table().entries;
    for (std::size_t i = 0; i < shown_rows; ++i) entries.push_back({0, "---------------", 0});
    sort_scores(entries);
}

void load_score_table() {
    auto& table = score_table();
    auto loaded = read_score_file(score_file_name);
    if (!loaded) {
        // No file yet: write the placeholders and read them back. Where the file cannot be
        // written the placeholders stay in memory and the game goes on without a file.
        clear_score_table();
        default_score_table();
        alert_if_not_saved(save_score_table(), "The high scores cannot be kept here:",
                           "The game goes on; its scores last until it ends.");
        loaded = read_score_file(score_file_name);
        if (!loaded) loaded = table.entries;
    }
    table.entries = std::move(*loaded);
    // A damaged file may hold fewer whole records than the window has rows; placeholders fill
    // them so that a game can still enter the table.
    while (table.entries.size() < shown_rows) table.entries.push_back({0, "---------------", 0});
    sort_scores(table.entries);
    show_local_rows();
}

kit::SaveResult save_score_table() {
    kit::SaveResult saved = write_score_file(score_file_name, score_table().entries);
    if (saved) prune_replays(score_table().entries);
    return saved;
}

void save_score_table_or_alert() {
    alert_if_not_saved(save_score_table(), "The high scores could not be saved:",
                       "The score file keeps the table it had before.");
}

std::optional<std::string> replay_of_entry(const ScoreEntry& entry) {
    if (auto stored = stored_replay(entry)) return stored;
    if (const Replay* replay = finished_replay_of(entry)) return encode_replay(*replay);
    return std::nullopt;
}

void clear_score_table() { score_table().entries.clear(); }

bool is_new_high_score() {
    const auto& entries = score_table().entries;
    return !entries.empty() && play().score > entries.front().score;
}

void insert_high_score() {
    auto& entries = score_table().entries;
    const auto& rows = score_window().local;
    // Rows 1 to 4 as the window shows them move down one place; the old row 5 is dropped.
    for (std::size_t i = std::min(entries.size(), shown_rows); i-- > 1;) {
        const ScoreRow& above = rows[i - 1];
        entries[i] = {parse_leading_int(above.score->text), above.name->text, parse_leading_int(above.level->text)};
    }
    if (!entries.empty()) {
        entries[0] = {play().score, shell().player_name, play().level};
        store_game_replay(entries[0]);
    }
    show_local_rows();
    sort_scores(entries);
}

}  // namespace quorvane
