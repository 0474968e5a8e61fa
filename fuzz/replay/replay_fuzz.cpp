// The replay reader on any bytes, and on the same bytes with their checksum made to match (else
// nearly every change stops at the checksum): a replay it accepts keeps the file's limits, its
// counts agree, and written again it reads back the same. A short accepted replay is also played
// by the verifier, twice, which must give the same verdict both times.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <zlib.h>

#include "fuzz_check.h"
#include "game/gameplay_version.h"
#include "kit/graphics.h"
#include "kit/headless.h"
#include "replay/replay_file.h"
#include "replay/verify.h"

namespace {

using quorvane::Replay;
using quorvane::Verdict;

// Longer replays are read but not played: playing costs far more than reading (paused frames
// pass in steps of a checkpoint interval, so they cost little).
constexpr std::uint64_t max_frames_played = 300;

void check_accepted(std::string_view bytes, const Replay& replay) {
    FUZZ_CHECK(bytes.size() <= quorvane::max_replay_bytes);
    FUZZ_CHECK(replay.checkpoint_interval > 0);
    FUZZ_CHECK(!replay.runs.empty());
    // What the game records: a paused first frame, pauses of two frames or more after it, and
    // presses (not too many) of held controls only.
    FUZZ_CHECK(!replay.runs.front().played);
    std::uint64_t frames = 0, played = 0;
    for (const auto& run : replay.runs) {
        FUZZ_CHECK(run.frames > 0);
        FUZZ_CHECK(run.played || run.frames > 1 || &run == &replay.runs.front());
        FUZZ_CHECK((run.reads.held >> quorvane::control::count) == 0);
        for (int c = 0; c < quorvane::control::count; ++c) {
            const std::uint32_t presses = run.reads.presses[static_cast<std::size_t>(c)];
            FUZZ_CHECK(presses <= quorvane::max_recorded_presses);
            FUZZ_CHECK(presses == 0 || (run.reads.held >> c & 1) != 0);
        }
        if (!run.played) FUZZ_CHECK(run.reads == quorvane::ControlFrame{});
        frames += run.frames;
        played += run.played ? run.frames : 0;
    }
    FUZZ_CHECK(frames == replay.frame_count() && played == replay.played_frame_count());
    FUZZ_CHECK(played <= quorvane::max_replay_frames && frames <= quorvane::max_replay_slots);
    FUZZ_CHECK(replay.checkpoints.size() == (frames - 1) / replay.checkpoint_interval);

    // Numbers may come in longer forms than the writer's, so the file written again is at most as
    // long, and reads as the same replay.
    const std::string written = quorvane::encode_replay(replay);
    FUZZ_CHECK(written.size() <= bytes.size());
    const auto again = quorvane::decode_replay(written);
    FUZZ_CHECK(again.replay && *again.replay == replay);
}

void check_verdict(const Replay& replay, const Verdict& v) {
    FUZZ_CHECK(v.frames == replay.frame_count() && v.score == replay.final_score && v.level == replay.final_level);
    switch (v.kind) {
        case Verdict::unverifiable: FUZZ_CHECK(replay.gameplay_version != quorvane::gameplay_version); break;
        case Verdict::malformed: FUZZ_CHECK(v.detail.starts_with("impossible start: ")); break;
        case Verdict::mismatch: FUZZ_CHECK(v.checkpoint >= 1 && v.checkpoint <= replay.checkpoints.size() + 1); break;
        case Verdict::verified: break;
    }
}

void play(std::string_view bytes, const Replay& replay) {
    static const bool screen_open = [] {
        kit::headless::init_headless_platform();
        kit::headless::set_recording(false);
        kit::open_graphics(800, 600, 0, 75);
        return true;
    }();
    (void)screen_open;
    const Verdict first = quorvane::verify_replay(bytes);
    check_verdict(replay, first);
    const Verdict second = quorvane::verify_replay(bytes);
    FUZZ_CHECK(second.kind == first.kind && second.checkpoint == first.checkpoint && second.detail == first.detail);
}

void read(std::string_view bytes) {
    const auto decoded = quorvane::decode_replay(bytes);
    FUZZ_CHECK(decoded.replay.has_value() == decoded.error.empty());
    if (!decoded.replay) return;
    check_accepted(bytes, *decoded.replay);
    const Replay& replay = *decoded.replay;
    if (replay.played_frame_count() <= max_frames_played && replay.checkpoints.size() <= max_frames_played) {
        play(bytes, replay);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    read(bytes);
    if (size < 8) return 0;
    // The last four bytes: the CRC-32 of all before them, little-endian.
    const auto crc = static_cast<std::uint32_t>(crc32(0L, data, static_cast<uInt>(size - 4)));
    for (std::size_t i = 0; i < 4; ++i) bytes[size - 4 + i] = static_cast<char>(crc >> (8 * i));
    if (bytes != std::string_view(reinterpret_cast<const char*>(data), size)) read(bytes);
    return 0;
}
