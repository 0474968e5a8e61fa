// The mixer's output for known input: resampling, volume, saturation, looping and channel ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/mixer.h"

namespace {

using kit::detail::Mixer;
using Samples = std::vector<std::int16_t>;

kit::SoundRef make_sound(int rate, Samples stereo, bool loop = false, int channels = 2) {
    auto sound = std::make_shared<kit::Sound>();
    sound->rate = rate;
    sound->channels = channels;
    sound->samples = std::make_shared<const kit::Pcm>(std::move(stereo));
    sound->loop = loop;
    return sound;
}

Samples render(Mixer& mixer, int frames) {
    Samples out(static_cast<std::size_t>(frames) * 2, 99);
    mixer.render(out.data(), frames);
    return out;
}

TEST(Mixer, ResamplesLinearlyAndStopsAtTheEnd) {
    Mixer mixer;
    // 24 kHz to 48 kHz: every other output frame lies halfway between two source frames; the
    // last source frame is held, then the channel ends and leaves silence.
    const auto ch = mixer.play(make_sound(24000, {0, 0, 1000, -1000, 2000, -2000}), 0, false);
    EXPECT_EQ(render(mixer, 8), (Samples{0, 0, 500, -500, 1000, -1000, 1500, -1500, 2000, -2000, 2000, -2000, 0, 0, 0, 0}));
    EXPECT_FALSE(mixer.playing(ch));
}

TEST(Mixer, MonoPlaysOnBothSides) {
    Mixer mixer;
    const auto ch = mixer.play(make_sound(24000, {0, 1000, 2000}, false, 1), 0, false);
    EXPECT_EQ(render(mixer, 7), (Samples{0, 0, 500, 500, 1000, 1000, 1500, 1500, 2000, 2000, 2000, 2000, 0, 0}));
    EXPECT_FALSE(mixer.playing(ch));
}

TEST(Mixer, DownsamplesByStepping) {
    Mixer mixer;
    mixer.play(make_sound(96000, {0, 0, 10, 10, 20, 20, 30, 30, 40, 40}), 0, false);
    EXPECT_EQ(render(mixer, 4), (Samples{0, 0, 20, 20, 40, 40, 0, 0}));
}

TEST(Mixer, AppliesVolumeAndSaturates) {
    Mixer mixer;
    const auto loud = make_sound(48000, {30000, -30000, 30000, -30000});
    const auto a = mixer.play(loud, 0, false);
    mixer.play(loud, 0, false);
    EXPECT_EQ(render(mixer, 1), (Samples{32767, -32768}));

    mixer.set_volume(a, 0.5f);
    EXPECT_EQ(render(mixer, 1), (Samples{32767, -32768}));  // 45000 still saturates

    mixer.clear();
    const auto b = mixer.play(make_sound(48000, {1000, -2000, 1000, -2000, 1000, -2000}), 0, false);
    mixer.set_volume(b, 0.25f);
    EXPECT_EQ(render(mixer, 1), (Samples{250, -500}));
    mixer.set_volume(b, 7.0f);  // clamped to 1
    EXPECT_EQ(render(mixer, 1), (Samples{1000, -2000}));
    mixer.set_volume(b, -1.0f);  // clamped to 0
    EXPECT_EQ(render(mixer, 1), (Samples{0, 0}));
}

TEST(Mixer, LoopsWrapAroundSeamlessly) {
    Mixer mixer;
    // At 32 kHz each output frame advances two thirds of a source frame; the interpolation at the
    // loop point runs from the last frame back to the first.
    const auto ch = mixer.play(make_sound(32000, {0, 0, 300, 300, 600, 600}, true), 0, false);
    EXPECT_EQ(render(mixer, 6), (Samples{0, 0, 200, 200, 400, 400, 600, 600, 200, 200, 100, 100}));
    EXPECT_EQ(render(mixer, 1), (Samples{300, 300}));
    mixer.advance(48000 * 10);
    EXPECT_TRUE(mixer.playing(ch));
}

TEST(Mixer, PausedChannelsAreSilentAndHoldTheirPlace) {
    Mixer mixer;
    const auto ch = mixer.play(make_sound(48000, {1, 1, 2, 2, 3, 3}), 0, true);
    EXPECT_FALSE(mixer.playing(ch));
    EXPECT_EQ(render(mixer, 2), (Samples{0, 0, 0, 0}));
    mixer.advance(1000);
    mixer.set_paused(ch, false);
    EXPECT_TRUE(mixer.playing(ch));
    EXPECT_EQ(render(mixer, 1), (Samples{1, 1}));
    mixer.set_paused(ch, true);
    EXPECT_EQ(render(mixer, 1), (Samples{0, 0}));
    mixer.set_paused(ch, false);
    EXPECT_EQ(render(mixer, 2), (Samples{2, 2, 3, 3}));
}

TEST(Mixer, AdvanceEndsASoundAtItsExactLength) {
    Mixer mixer;
    const auto ch = mixer.play(make_sound(44100, Samples(44100 * 2, 0)), 0, false);  // one second
    mixer.advance(47999);
    EXPECT_TRUE(mixer.playing(ch));
    mixer.advance(1);
    EXPECT_FALSE(mixer.playing(ch));
}

TEST(Mixer, ReservedChannelKeepsItsVolumeAcrossSounds) {
    Mixer mixer;
    const auto ch = mixer.alloc();
    EXPECT_FALSE(mixer.playing(ch));
    mixer.set_volume(ch, 0.5f);
    const auto blip = make_sound(48000, {800, 800});
    EXPECT_EQ(mixer.play(blip, ch, false), ch);
    EXPECT_EQ(render(mixer, 2), (Samples{400, 400, 0, 0}));
    EXPECT_FALSE(mixer.playing(ch));
    mixer.play(blip, ch, false);
    EXPECT_EQ(render(mixer, 1), (Samples{400, 400}));

    // Channels from play() are forgotten once played out: a later volume change has nothing to
    // act on, and playing on that number again starts a fresh channel.
    const auto once = mixer.play(blip, 0, false);
    EXPECT_NE(once, ch);
    render(mixer, 1);
    mixer.set_volume(once, 0.25f);
    mixer.play(blip, once, false);
    EXPECT_EQ(render(mixer, 1), (Samples{800, 800}));
}

TEST(Mixer, MasterVolumeScalesTheWholeMixAfterTheChannelVolumes) {
    Mixer mixer;
    const auto a = mixer.play(make_sound(48000, {1000, -2000, 1000, -2000, 1000, -2000}, true), 0, false);
    mixer.play(make_sound(48000, {400, 400}, true), 0, false);
    mixer.set_volume(a, 0.5f);
    mixer.set_master_volume(0.5f);
    EXPECT_EQ(render(mixer, 1), (Samples{450, -300}));  // (500 + 400) / 2, (-1000 + 400) / 2
    mixer.set_master_volume(0.0f);
    EXPECT_EQ(render(mixer, 1), (Samples{0, 0}));
    EXPECT_TRUE(mixer.playing(a));  // silenced, still playing
    mixer.set_master_volume(3.0f);  // clamped to 1
    EXPECT_EQ(mixer.master_volume(), 1.0f);
    mixer.set_master_volume(0.25f);
    mixer.clear();
    EXPECT_EQ(mixer.master_volume(), 1.0f);
}

}  // namespace
