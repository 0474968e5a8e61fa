#include "replay/verify.h"

#include <utility>

#include "game/gameplay_version.h"
#include "replay/playback.h"
#include "replay/replay_file.h"
#include "shell/timer.h"

namespace quorvane {
namespace {

// The gameplay clock in milliseconds is an int, which overflows after 24.8 days: a start later
// than 20 days into a run would leave no room for the longest replay (max_replay_slots).
constexpr std::int64_t latest_start_slot = 20ll * 24 * 3600 * frame_slots_per_second;

// What a game of this version can start from: any weapon class (a new game from the menu keeps
// the last one), the one fire interval, and timers no further off than their durations.
std::string implausible_start(const ReplayStart& s) {
    if (s.weapon_class < 1 || s.weapon_class > 4) return "weapon class " + std::to_string(s.weapon_class);
    if (s.fire_interval_ms != 250) return "fire interval " + std::to_string(s.fire_interval_ms);
    if (s.fire_due_in_ms < -1 || s.fire_due_in_ms > s.fire_interval_ms) return "fire timer out of range";
    if (s.score_tick_due_in_ms < -1 || s.score_tick_due_in_ms > 6) return "score timer out of range";
    if (s.start_slot < 0 || s.start_slot > latest_start_slot) return "start slot out of range";
    return {};
}

Verdict mismatch(Verdict v, std::uint32_t checkpoint, std::string what) {
    v.kind = Verdict::mismatch;
    v.checkpoint = checkpoint;
    v.detail = std::move(what);
    return v;
}

Verdict play_again(const Replay& replay, Verdict v) {
    ReplayPlayback playback(replay, false);
    while (playback.step() == ReplayPlayback::Status::playing) {
    }
    if (playback.status() == ReplayPlayback::Status::diverged) return mismatch(v, playback.failed_check(), playback.detail());
    v.kind = Verdict::verified;
    return v;
}

}  // namespace

CheckedReplay check_replay(std::string_view bytes, std::uint64_t max_frames) {
    CheckedReplay checked;
    Verdict& v = checked.verdict;
    DecodedReplay decoded = decode_replay(bytes);
    if (!decoded.replay) {
        v.detail = decoded.error;
        return checked;
    }
    const Replay& replay = *decoded.replay;
    v.score = replay.final_score;
    v.level = replay.final_level;
    v.frames = replay.frame_count();
    v.gameplay_version = replay.gameplay_version;
    if (const std::uint64_t played = replay.played_frame_count(); played > max_frames) {
        v.detail = std::to_string(played) + " frames of play, over the limit of " + std::to_string(max_frames);
        return checked;
    }
    if (replay.gameplay_version != gameplay_version) {
        v.kind = Verdict::unverifiable;
        return checked;
    }
    if (auto why = implausible_start(replay.start); !why.empty()) {
        v.detail = "impossible start: " + why;
        return checked;
    }
    checked.replay = std::move(decoded.replay);
    return checked;
}

Verdict verify_replay(std::string_view bytes, std::uint64_t max_frames) {
    const CheckedReplay checked = check_replay(bytes, max_frames);
    if (!checked.replay) return checked.verdict;
    return play_again(*checked.replay, checked.verdict);
}

std::string verdict_line(const Verdict& v) {
    switch (v.kind) {
        case Verdict::verified:
            return "verified score " + std::to_string(v.score) + " level " + std::to_string(v.level) + " frames " +
                   std::to_string(v.frames);
        case Verdict::mismatch: return "mismatch at checkpoint " + std::to_string(v.checkpoint) + ": " + v.detail;
        case Verdict::unverifiable: return "unverifiable gameplay version " + std::to_string(v.gameplay_version);
        case Verdict::malformed: break;
    }
    return "malformed: " + v.detail;
}

}  // namespace quorvane
