#include "replay_upload.h"

#include "replay/replay_file.h"

namespace scored {
namespace {

template <typename T>
void append(std::string& out, T value) {
    auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (size_t i = 0; i < sizeof(T); ++i, bits = static_cast<decltype(bits)>(bits >> 8))
        out += static_cast<char>(bits & 0xFF);
}

}  // namespace

std::variant<UploadedGame, std::string> read_uploaded_replay(std::string_view bytes) {
    const quorvane::DecodedReplay decoded = quorvane::decode_replay(bytes);
    if (!decoded.replay) return decoded.error;
    const quorvane::Replay& replay = *decoded.replay;
    const quorvane::ReplayStart& start = replay.start;
    std::string identity;
    append(identity, replay.gameplay_version);
    append(identity, start.seed);
    append(identity, start.start_slot);
    append(identity, start.weapon_class);
    append(identity, start.fire_interval_ms);
    append(identity, start.fire_due_in_ms);
    append(identity, start.score_tick_due_in_ms);
    append(identity, replay.checkpoint_interval);
    // A game shorter than one checkpoint interval is named by its end instead.
    append(identity, replay.checkpoints.empty() ? replay.final_hash : replay.checkpoints.front());
    return UploadedGame{replay.gameplay_version, std::move(identity)};
}

}  // namespace scored
