#include "replay_upload.h"

#include "replay/replay_file.h"

namespace scored {

std::variant<UploadedGame, std::string> read_uploaded_replay(std::string_view bytes) {
    const quorvane::DecodedReplay decoded = quorvane::decode_replay(bytes);
    if (!decoded.replay) return decoded.error;
    // The seed deals every rock, alien and bonus of the game; by the same rules, a replay from
    // the same seed is that game, or one played against it with its foreknowledge. What a copier
    // can change without changing the play is left out: the bytes, the clock the game started
    // at (the checkpoints hash it, so they can be made again for any start), the end claimed.
    std::string identity;
    for (const uint64_t value : {uint64_t{decoded.replay->gameplay_version}, uint64_t{decoded.replay->start.seed}})
        for (int byte = 0; byte < 8; ++byte) identity += static_cast<char>((value >> (8 * byte)) & 0xFF);
    return UploadedGame{decoded.replay->gameplay_version, std::move(identity)};
}

}  // namespace scored
