// The local score file: records of a little-endian score, a scrambled name line ended by CR LF
// and a little-endian level, one after another up to the end of the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/stream.h"

namespace quorvane {

struct ScoreEntry {
    std::int32_t score = 0;
    std::string name;  // UTF-8 in the program, one byte per character in the file
    std::int32_t level = 0;
};

inline constexpr const char* score_file_name = "Quorvane.sco";

// Bounds for files that are damaged or were not written by the game.
inline constexpr std::size_t max_score_file_bytes = 1 << 20;
inline constexpr std::size_t max_score_name_bytes = 255;

// Every whole record of the file, in file order. A record cut short at the end, or one whose
// name line is absurdly long, ends the reading; what came before it is kept. Nothing when the
// file cannot be read.
std::optional<std::vector<ScoreEntry>> read_score_file(const std::string& path);
// The same from the file's bytes.
std::vector<ScoreEntry> parse_score_records(std::string_view bytes);

// Replaces the file with these records (kit::replace_file: a failed save or a crash leaves the old
// file whole); the result says why when they could not be saved.
kit::SaveResult write_score_file(const std::string& path, const std::vector<ScoreEntry>& entries);
// The bytes write_score_file stores.
std::string encode_score_records(const std::vector<ScoreEntry>& entries);

// Highest score first; equal scores keep their order.
void sort_scores(std::vector<ScoreEntry>& entries);

}  // namespace quorvane
