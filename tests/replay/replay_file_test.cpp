// The replay file: what is written is read back whole, and damaged files are told apart.
#include <gtest/gtest.h>

#include "replay/replay_file.h"

namespace quorvane {
namespace {

// Builds a replay that keeps every rule the decoder checks, so each test below can break one thing
// and know what caused the refusal. It holds paused and played frames, long and short runs, and
// values of many sizes, one of them negative.
Replay sample_replay() {
    Replay r;
    r.gameplay_version = 7;
    r.start = {123456789u, 987654321012ll, 4, 250, -1, 3};
    r.checkpoint_interval = 3;
    r.final_score = 4321;
    r.final_level = 6;
    r.final_hash = 0x0123456789abcdefull;
    ControlFrame turning;
    // Held controls are bits in one mask, while presses are counts in an array; both are indexed
    // by the same control numbers.
    turning.held = 1 << control::right;
    ControlFrame firing;
    firing.held = (1 << control::fire) | (1 << control::up);
    firing.presses[control::fire] = 2;
    firing.presses[control::up] = 200;  // more than seven bits
    // The first argument says whether the frame was played; a paused one must carry no controls.
    r.append_frame(false, {});
    for (int i = 0; i < 200; ++i) r.append_frame(true, turning);
    r.append_frame(true, firing);
    r.append_frame(true, firing);
    r.append_frame(false, {});
    r.append_frame(false, {});
    // Checkpoints fall after every third frame but not on the last one: 205 frames give 204 / 3 =
    // 68. The values are arbitrary but distinct, so a swapped pair would show.
    for (std::uint64_t i = 0; i < (r.frame_count() - 1) / r.checkpoint_interval; ++i) r.checkpoints.push_back(i * 31 + 5);
    return r;
}

TEST(ReplayFile, WhatIsWrittenIsReadBackAndEqualFramesShareARun) {
    const Replay r = sample_replay();
    // Consecutive equal frames are merged as they are appended: 1 + 200 + 2 + 2 frames become four
    // runs. The two idle runs stay apart because other frames lie between them.
    ASSERT_EQ(r.runs.size(), 4u);  // idle, 200 turning, 2 firing, idle
    EXPECT_EQ(r.runs[1].frames, 200u);
    EXPECT_EQ(r.frame_count(), 205u);
    EXPECT_EQ(r.played_frame_count(), 202u);
    const std::string bytes = encode_replay(r);
    const DecodedReplay back = decode_replay(bytes);
    ASSERT_TRUE(back.replay) << back.error;
    EXPECT_EQ(*back.replay, r);
    // Beside the checkpoints' 8 bytes each: 57 bytes of header and checksum, the two counts, and
    // 13 bytes for the 205 frames (2 + 3 + 6 + 2 for the four runs).
    EXPECT_EQ(bytes.size() - 8 * r.checkpoints.size(), 57u + 2u + 13u);
}

// Each function takes the bytes by value, so it damages its own copy and the good file serves all
// cases. The error is only a part of the expected message.
struct Damage {
    const char* what;
    std::string (*apply)(std::string bytes);
    const char* error;
};

TEST(ReplayFile, DamagedFilesAreRefusedWithTheReason) {
    const std::string good = encode_replay(sample_replay());
    // Every cut, however short, is refused.
    for (std::size_t n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(decode_replay(good.substr(0, n)).replay) << n;
    }
    // The last two cases spoil the checksum too, yet another reason is expected, so the size and
    // the opening bytes must be judged before the checksum.
    const Damage cases[] = {
        {"one byte changed", [](std::string b) { b[b.size() / 2] ^= 0x10; return b; }, "checksum does not match"},
        {"not a replay", [](std::string b) { b[0] = 'X'; return b; }, "not a replay file"},
        {"oversized", [](std::string b) { b.resize(max_replay_bytes + 1); return b; }, "larger than"},
    };
    for (const auto& c : cases) {
        const DecodedReplay d = decode_replay(c.apply(good));
        EXPECT_FALSE(d.replay) << c.what;
        EXPECT_NE(d.error.find(c.error), std::string::npos) << c.what << ": " << d.error;
    }
}

// The change is made before encoding, so the checksum is correct and only the checks on the
// content itself can refuse the file.
TEST(ReplayFile, WellSealedButInconsistentContentIsRefused) {
    struct Case {
        const char* what;
        void (*change)(Replay&);
        const char* error;
    };
    // The order of checks shows here as well. Emptying the 200-frame run also makes the 68
    // checkpoints too many, but the run must be named. An interval of 0 has to be caught before
    // anything is divided by it.
    const Case cases[] = {
        {"a checkpoint missing", [](Replay& r) { r.checkpoints.pop_back(); }, "wrong number of checkpoints"},
        {"no checkpoint interval", [](Replay& r) { r.checkpoint_interval = 0; }, "checkpoint interval 0"},
        {"a paused frame reading controls", [](Replay& r) { r.runs[0].reads.held = 1; }, "paused frame"},
        {"an empty run", [](Replay& r) { r.runs[1].frames = 0; }, "a run of 0 frames"},
        {"no frames", [](Replay& r) { r.runs.clear(); }, "bad run count"},
    };
    for (const auto& c : cases) {
        Replay r = sample_replay();
        c.change(r);
        const DecodedReplay d = decode_replay(encode_replay(r));
        EXPECT_FALSE(d.replay) << c.what;
        EXPECT_NE(d.error.find(c.error), std::string::npos) << c.what << ": " << d.error;
    }
}

}  // namespace
}  // namespace quorvane
