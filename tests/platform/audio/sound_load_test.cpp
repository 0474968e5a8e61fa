// Decoding sounds: WAV layouts built here byte by byte, OGG fixtures, and files that must fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "kit/assets.h"
#include "kit/audio.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put_u16(Bytes& b, unsigned v) { b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); }
void put_u32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}
void put_chunk(Bytes& b, const char* id, const Bytes& body, std::uint32_t claimed_size) {
    b.insert(b.end(), id, id + 4);
    put_u32(b, claimed_size);
    b.insert(b.end(), body.begin(), body.end());
}

struct WavSpec {
    unsigned tag = 1, channels = 1, bits = 16;
    std::uint32_t rate = 22050;
};

Bytes fmt_body(const WavSpec& s) {
    Bytes b;
    put_u16(b, s.tag);
    put_u16(b, s.channels);
    put_u32(b, s.rate);
    put_u32(b, s.rate * s.channels * s.bits / 8);
    put_u16(b, s.channels * s.bits / 8);
    put_u16(b, s.bits);
    return b;
}

// RIFF header followed by the given chunks.
Bytes riff(const Bytes& chunks) {
    Bytes b{'R', 'I', 'F', 'F'};
    put_u32(b, static_cast<std::uint32_t>(chunks.size() + 4));
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

Bytes wav(const WavSpec& spec, const Bytes& data) {
    Bytes chunks;
    put_chunk(chunks, "fmt ", fmt_body(spec), 16);
    put_chunk(chunks, "data", data, static_cast<std::uint32_t>(data.size()));
    return riff(chunks);
}

// Registered assets must outlive their registration: keep every test's bytes alive.
kit::SoundRef load_bytes_as_sound(const Bytes& bytes, int flags = 0) {
    static std::vector<std::unique_ptr<Bytes>> kept;
    kept.push_back(std::make_unique<Bytes>(bytes));
    const std::string name = "audio-test-" + std::to_string(kept.size());
    kit::register_asset(name, kept.back()->data(), kept.back()->size());
    return kit::load_sound("incbin::" + name, flags);
}

// What the sound plays, as interleaved left and right samples.
std::vector<std::int16_t> samples(const kit::SoundRef& s) {
    std::vector<std::int16_t> stereo;
    for (std::size_t f = 0; f < s->frames(); ++f) {
        stereo.push_back(s->sample(f, 0));
        stereo.push_back(s->sample(f, 1));
    }
    return stereo;
}

struct WavCase {
    const char* name;
    WavSpec spec;
    Bytes data;
    std::vector<std::int16_t> stereo;  // expected interleaved left, right
};

TEST(SoundLoad, WavLayoutsDecodeToStereo) {
    const WavCase cases[] = {
        {"8-bit mono", {1, 1, 8, 11025}, {0, 128, 255}, {-32768, -32768, 0, 0, 32512, 32512}},
        {"8-bit stereo", {1, 2, 8, 8000}, {0, 255, 128, 192}, {-32768, 32512, 0, 16384}},
        {"16-bit mono", {1, 1, 16, 22050}, {0x00, 0x80, 0xff, 0x7f, 0x34, 0x12},
         {-32768, -32768, 32767, 32767, 0x1234, 0x1234}},
        {"16-bit stereo", {1, 2, 16, 48000}, {0x01, 0x00, 0xff, 0xff}, {1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sound = load_bytes_as_sound(wav(c.spec, c.data));
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->rate, static_cast<int>(c.spec.rate));
        EXPECT_EQ(samples(sound), c.stereo);
        EXPECT_EQ(sound->samples->size(), c.stereo.size() / 2 * c.spec.channels);  // mono is kept mono
        EXPECT_DOUBLE_EQ(kit::sound_length_ms(sound), c.stereo.size() / 2 * 1000.0 / c.spec.rate);
        EXPECT_FALSE(sound->loop);
    }
}

TEST(SoundLoad, WavChunksAreWalkedRobustly) {
    const WavSpec spec{1, 1, 16, 8000};
    // An odd-sized chunk (with its pad byte) before fmt, and a chunk after data.
    Bytes chunks;
    put_chunk(chunks, "LIST", {1, 2, 3, 0}, 3);
    put_chunk(chunks, "fmt ", fmt_body(spec), 16);
    put_chunk(chunks, "data", {0x10, 0x00, 0x20, 0x00}, 4);
    put_chunk(chunks, "junk", {9, 9}, 2);
    EXPECT_EQ(samples(load_bytes_as_sound(riff(chunks))), (std::vector<std::int16_t>{16, 16, 32, 32}));

    // A data chunk claiming more than the file holds keeps its whole frames only.
    Bytes truncated;
    put_chunk(truncated, "fmt ", fmt_body({1, 2, 16, 8000}), 16);
    put_chunk(truncated, "data", {1, 0, 2, 0, 3, 0}, 1000);
    EXPECT_EQ(samples(load_bytes_as_sound(riff(truncated))), (std::vector<std::int16_t>{1, 2}));
}

TEST(SoundLoad, UnreadableFilesGiveEmptySounds) {
    const Bytes pcm{1, 0, 2, 0};
    Bytes no_fmt;
    put_chunk(no_fmt, "data", pcm, 4);
    Bytes huge_fmt;
    put_chunk(huge_fmt, "fmt ", fmt_body({}), 0xffffffff);
    const Bytes header_only = wav({}, {});
    const Bytes cases[] = {
        {},
        {'R', 'I', 'F', 'F', 4, 0},
        Bytes(header_only.begin(), header_only.begin() + 30),  // cut inside fmt
        header_only,                                           // no frames at all
        wav({1, 1, 16, 8000}, {7}),                            // half a frame
        riff(no_fmt),
        riff(huge_fmt),
        wav({3, 1, 16, 8000}, pcm),   // float format tag
        wav({1, 3, 16, 8000}, Bytes(6, 0)),  // three channels
        wav({1, 1, 24, 8000}, Bytes(6, 0)),  // 24 bits
        wav({1, 1, 16, 0}, pcm),             // no rate
        wav({1, 1, 16, 0x7fffffff}, pcm),    // absurd rate
        {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        Bytes(200, 0xab),
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const auto sound = load_bytes_as_sound(cases[i]);
        ASSERT_NE(sound, nullptr);
        EXPECT_TRUE(sound->empty());
        EXPECT_EQ(kit::sound_length_ms(sound), 0);
    }
    const auto missing = kit::load_sound("no/such/file.wav");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->empty());
}

TEST(SoundLoad, LoopFlagIsKept) {
    EXPECT_TRUE(load_bytes_as_sound(wav({}, {0, 0}), kit::sound_loop)->loop);
}

Bytes read_fixture(const std::string& name) {
    std::ifstream in(std::string(AUDIO_FIXTURES) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::int16_t peak(const std::vector<std::int16_t>& s, std::size_t side) {
    int best = 0;
    for (std::size_t i = side; i < s.size(); i += 2) best = std::max(best, std::abs(int{s[i]}));
    return static_cast<std::int16_t>(best);
}

// Fixtures made with sox and oggenc: a 0.25 s stereo 440 Hz tone at 44.1 kHz, left at half and
// right at a quarter of full scale; a 0.1 s mono 1 kHz tone at 22.05 kHz at half scale.
TEST(SoundLoad, OggVorbisDecodes) {
    const auto stereo = kit::load_sound(std::string(AUDIO_FIXTURES) + "/tone_stereo_44k.ogg");
    EXPECT_EQ(stereo->rate, 44100);
    EXPECT_EQ(stereo->frames(), 11025u);
    EXPECT_DOUBLE_EQ(kit::sound_length_ms(stereo), 250.0);
    EXPECT_NEAR(peak(samples(stereo), 0), 16384, 1200);
    EXPECT_NEAR(peak(samples(stereo), 1), 8192, 800);

    const auto mono = load_bytes_as_sound(read_fixture("tone_mono_22k.ogg"));
    EXPECT_EQ(mono->rate, 22050);
    EXPECT_EQ(mono->frames(), 2205u);
    EXPECT_EQ(mono->samples->size(), 2205u);
    const auto played = samples(mono);
    EXPECT_NEAR(peak(played, 0), 16384, 1200);
    for (std::size_t i = 0; i < mono->frames(); ++i) ASSERT_EQ(played[2 * i], played[2 * i + 1]);
}

// A file built into the executable is decoded once however often it is loaded; each load is still
// a sound of its own. Registered bytes from elsewhere are decoded on every load.
TEST(SoundLoad, BuiltInFilesAreDecodedOnce) {
    kit::register_embedded_assets();
    const auto first = kit::load_sound("incbin::fixtures/tone_mono_22k.ogg");
    const auto looped = kit::load_sound("incbin::fixtures/tone_mono_22k.ogg", kit::sound_loop);
    ASSERT_FALSE(first->empty());
    EXPECT_NE(first, looped);
    EXPECT_EQ(first->samples, looped->samples);
    EXPECT_EQ(looped->rate, 22050);
    EXPECT_EQ(looped->channels, 1);
    EXPECT_FALSE(first->loop);
    EXPECT_TRUE(looped->loop);

    const auto copy = load_bytes_as_sound(read_fixture("tone_mono_22k.ogg"));
    EXPECT_NE(copy->samples, first->samples);
    EXPECT_EQ(*copy->samples, *first->samples);
}

TEST(SoundLoad, TruncatedOggKeepsAtMostWhatIsThere) {
    const Bytes whole = read_fixture("tone_stereo_44k.ogg");
    for (const std::size_t keep : {std::size_t{40}, whole.size() / 2, whole.size() - 100}) {
        SCOPED_TRACE(keep);
        const auto sound = load_bytes_as_sound(Bytes(whole.begin(), whole.begin() + static_cast<long>(keep)));
        ASSERT_NE(sound, nullptr);
        EXPECT_LT(sound->frames(), 11025u);
    }
}

}  // namespace
