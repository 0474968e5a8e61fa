#pragma once
// An uploaded replay, read before anything of it is stored: the replay file's own reader checks
// its header, format version, structure and checksum, and the game it holds is named by what
// makes one game and not another (its rules and seed), so that the same game sent again in other
// bytes or under another name is recognised.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace scored {

struct UploadedGame {
    int64_t gameplay_version = 0;
    // The game's identity as bytes: equal for every copy of one game, whatever its encoding,
    // start time or claimed end. Two honest games share one about once in 4 billion.
    std::string identity;
};

// The game, or why the bytes are not a whole replay.
std::variant<UploadedGame, std::string> read_uploaded_replay(std::string_view bytes);

}  // namespace scored
