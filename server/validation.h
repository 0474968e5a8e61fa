#pragma once
// What the server accepts from a client. Anything else is refused before it reaches storage.
#include <cstdint>
#include <optional>
#include <string_view>

namespace scored {

inline constexpr size_t max_identifier_length = 32;
inline constexpr size_t max_player_name_length = 32;
inline constexpr int64_t max_score = 999'999'999;
inline constexpr int64_t max_level = 9'999;

// A list or counter name: 1 to 32 of letters, digits, "_", "-" and "."; never "." or ".." alone,
// never containing "..", so it can never act as a path.
bool is_identifier(std::string_view text);

// A player name as the game writes it, one byte per character (Latin-1): up to 32 printable
// characters (0x20-0x7E and 0xA0-0xFF). Empty is allowed: the game can send an empty name.
bool is_player_name(std::string_view bytes);

// Plain decimal digits (no sign, no blanks) whose value lies in [0, max].
std::optional<int64_t> parse_whole_number(std::string_view text, int64_t max);

}  // namespace scored
