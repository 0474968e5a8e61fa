// Channel semantics through the kit's operations, on the headless backend's virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/audio_backend.h"
#include "audio/sound.h"
#include "kit/audio.h"
#include "kit/headless.h"

namespace {

using kit::headless::advance_ms;
using kit::headless::SoundOp;

// A silent sound lasting exactly the given milliseconds at 44.1 kHz.
kit::SoundRef sound_of_ms(int ms, bool loop = false) {
    auto sound = std::make_shared<kit::Sound>();
    sound->rate = 44100;
    // Two samples per frame: 100 ms is 100 * 441 / 10 = 4410 frames, or 8820 samples. Dividing
    // before doubling keeps the count even. The length is exact for multiples of 10 ms; 1 ms gives
    // 44 frames, not 44.1.
    sound->samples = std::make_shared<const kit::Pcm>(static_cast<std::size_t>(ms) * 441 / 10 * 2, 0);
    sound->loop = loop;
    return sound;
}

// Each test starts the headless platform afresh, so the clock, the channels and the recorded
// requests do not carry over from the one before.
class Channels : public ::testing::Test {
protected:
    void SetUp() override { kit::headless::init_headless_platform(); }
    const kit::SoundRef second = sound_of_ms(1000);
};

TEST_F(Channels, PlayingTurnsZeroExactlyWhenTheSoundHasPlayedOut) {
    advance_ms(250);  // the clock does not start at the mixer's origin
    const auto ch = kit::play_sound(second);
    EXPECT_GT(ch, 0);
    EXPECT_EQ(kit::channel_playing(ch), 1);
    // The sound's time counts from the play call, not from the 250 ms that passed before it: it
    // still plays at 999 ms and ends at 1000.
    advance_ms(999);
    EXPECT_EQ(kit::channel_playing(ch), 1);
    advance_ms(1);
    EXPECT_EQ(kit::channel_playing(ch), 0);
}

TEST_F(Channels, TimePassesWithoutAskingThroughTheEventPump) {
    const auto ch = kit::play_sound(second);
    // 100 steps of 10 ms add up to the sound's full second. Time lost to rounding in any step
    // would leave it playing at the end.
    for (int i = 0; i < 100; ++i) {  // the platform syncs the mixer at every pump
        advance_ms(10);
        kit::detail::audio_sync();
    }
    EXPECT_EQ(kit::channel_playing(ch), 0);
}

TEST_F(Channels, CueWaitsPausedAndPausedTimeDoesNotCount) {
    const auto ch = kit::cue_sound(second);
    EXPECT_EQ(kit::channel_playing(ch), 0);
    advance_ms(5000);
    kit::set_channel_paused(ch, false);
    EXPECT_EQ(kit::channel_playing(ch), 1);
    advance_ms(600);
    kit::set_channel_paused(ch, true);
    // A paused channel reports 0 just like a finished one, so this value alone cannot tell them
    // apart.
    EXPECT_EQ(kit::channel_playing(ch), 0);
    advance_ms(5000);
    kit::set_channel_paused(ch, false);
    // 600 + 399 = 999 ms played, so one more ends it. Neither 5000 ms pause counts.
    advance_ms(399);
    EXPECT_EQ(kit::channel_playing(ch), 1);
    advance_ms(1);
    EXPECT_EQ(kit::channel_playing(ch), 0);
}

TEST_F(Channels, StopAndRestartOnTheSameChannel) {
    const auto ch = kit::play_sound(second);
    kit::stop_channel(ch);
    EXPECT_EQ(kit::channel_playing(ch), 0);

    EXPECT_EQ(kit::play_sound(second, ch), ch);
    advance_ms(900);
    EXPECT_EQ(kit::play_sound(second, ch), ch);  // starts over from the beginning
    advance_ms(900);
    // 1800 ms have passed since the first of these plays but only 900 since the second, so 100 ms
    // remain.
    EXPECT_EQ(kit::channel_playing(ch), 1);
    advance_ms(100);
    EXPECT_EQ(kit::channel_playing(ch), 0);
}

TEST_F(Channels, LoopingSoundKeepsPlaying) {
    const auto ch = kit::play_sound(sound_of_ms(100, true));
    // A thousand rounds and a half, so the check falls in the middle of a round rather than at the
    // loop point.
    advance_ms(100 * 1000 + 50);
    EXPECT_EQ(kit::channel_playing(ch), 1);
    kit::stop_channel(ch);
    EXPECT_EQ(kit::channel_playing(ch), 0);
}

TEST_F(Channels, NewChannelsAreDistinctAndIdleOnesDoNotPlay) {
    const auto a = kit::alloc_channel();
    const auto b = kit::alloc_channel();
    const auto c = kit::play_sound(second);
    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(kit::channel_playing(a), 0);
    // Resuming a channel that has no sound must not make it count as playing.
    kit::set_channel_paused(a, false);
    EXPECT_EQ(kit::channel_playing(a), 0);
    EXPECT_EQ(kit::channel_playing(0), 0);
    EXPECT_EQ(kit::channel_playing(12345), 0);
    kit::set_channel_volume(12345, 0.5f);  // unknown channels are ignored
    kit::stop_channel(12345);

    // An empty sound (what a failed load gives) still gets a channel but never plays.
    const auto empty = std::make_shared<kit::Sound>();
    const auto e = kit::play_sound(empty);
    EXPECT_GT(e, 0);
    EXPECT_EQ(kit::channel_playing(e), 0);
    // A null sound is accepted too and does not play.
    EXPECT_EQ(kit::channel_playing(kit::play_sound(nullptr)), 0);
}

TEST_F(Channels, RequestsAreRecordedWithTheVirtualTime) {
    using kit::headless::sound_events;
    advance_ms(40);
    const auto ch = kit::cue_sound(second);
    advance_ms(10);
    kit::set_channel_volume(ch, -0.5f);  // recorded clamped
    kit::set_channel_paused(ch, false);
    advance_ms(5);
    kit::set_channel_paused(ch, true);
    const auto other = kit::play_sound(second);
    kit::stop_channel(ch);

    const auto& events = sound_events();
    // Stops the test here on a wrong count, since the loop below indexes `expected` by the number
    // of events.
    ASSERT_EQ(events.size(), 6u);
    // Only cue and play carry the sound. The volume is that of the request, not of the channel:
    // resume and pause record 1 although the channel was just set to 0. The times follow the
    // advances: 40, 40 + 10, 50 + 5.
    const struct {
        SoundOp op;
        kit::Channel channel;
        const kit::Sound* sound;
        float volume;
        double at_ms;
    } expected[] = {
        {SoundOp::cue, ch, second.get(), 1.0f, 40},     {SoundOp::volume, ch, nullptr, 0.0f, 50},
        {SoundOp::resume, ch, nullptr, 1.0f, 50},       {SoundOp::pause, ch, nullptr, 1.0f, 55},
        {SoundOp::play, other, second.get(), 1.0f, 55}, {SoundOp::stop, ch, nullptr, 1.0f, 55},
    };
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].op, expected[i].op);
        EXPECT_EQ(events[i].channel, expected[i].channel);
        EXPECT_EQ(events[i].sound, expected[i].sound);
        EXPECT_EQ(events[i].volume, expected[i].volume);
        EXPECT_EQ(events[i].at_ms, expected[i].at_ms);
    }
    kit::headless::clear_sound_events();
    EXPECT_TRUE(sound_events().empty());
}

TEST_F(Channels, NothingIsLoggedWhileRecordingIsOff) {
    kit::headless::set_recording(false);
    const auto ch = kit::play_sound(second);
    // Recording affects only the log; the channel itself works as usual.
    EXPECT_EQ(kit::channel_playing(ch), 1);
    EXPECT_TRUE(kit::headless::sound_events().empty());
    kit::headless::set_recording(true);
    kit::stop_channel(ch);
    // Just the stop: the play made while recording was off is not added afterwards.
    EXPECT_EQ(kit::headless::sound_events().size(), 1u);
}

TEST_F(Channels, StartingAfreshForgetsChannelsAndRecords) {
    const auto ch = kit::play_sound(sound_of_ms(100, true));
    kit::headless::init_headless_platform();
    EXPECT_TRUE(kit::headless::sound_events().empty());
    // The sound loops and would never end by itself, so 0 means that the channel was dropped.
    EXPECT_EQ(kit::channel_playing(ch), 0);
}

}  // namespace
