// RIFF WAVE reader for uncompressed PCM: 8-bit unsigned or 16-bit signed, mono or stereo.
#include <algorithm>
#include <optional>
#include <string_view>

#include "audio/sound_decode.h"

namespace kit::detail {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Builds the little-endian value byte by byte, so host order and alignment do not matter. The
// caller must ensure that four bytes exist from at.
std::uint32_t read_u32(Bytes b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}
std::uint16_t read_u16(Bytes b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
bool has_id(Bytes b, std::size_t at, std::string_view id) {
    return std::equal(id.begin(), id.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

struct Format {
    int channels = 0;
    int bits = 0;
    int rate = 0;
};

std::optional<Format> parse_format(Bytes chunk) {
    constexpr std::uint16_t pcm_tag = 1;
    // The last field read is the two bytes at 14, so 16 bytes cover every read below.
    if (chunk.size() < 16 || read_u16(chunk, 0) != pcm_tag) return std::nullopt;
    Format f{read_u16(chunk, 2), read_u16(chunk, 14), 0};
    const std::uint32_t rate = read_u32(chunk, 4);
    if ((f.channels != 1 && f.channels != 2) || (f.bits != 8 && f.bits != 16) || !sound_rate_ok(rate))
        return std::nullopt;
    f.rate = static_cast<int>(rate);
    return f;
}

std::int16_t sample_at(Bytes data, std::size_t at, int bits) {
    // Unsigned 8-bit silence is 128, so 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
    if (bits == 8) return static_cast<std::int16_t>((data[at] - 128) * 256);
    return static_cast<std::int16_t>(read_u16(data, at));
}

}  // namespace

bool decode_wav(Bytes bytes, Sound& sound) {
    if (bytes.size() < 12 || !has_id(bytes, 0, "RIFF") || !has_id(bytes, 8, "WAVE")) return false;

    // Walk the chunks; every size is clipped to what the file really holds, and a chunk of odd
    // size is followed by one pad byte.
    std::optional<Format> format;
    Bytes data;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::size_t body = at + 8;
        // The loop condition guarantees body <= bytes.size(), so the subtraction cannot wrap.
        const std::size_t size = std::min<std::size_t>(read_u32(bytes, at + 4), bytes.size() - body);
        const Bytes chunk = bytes.subspan(body, size);
        // A later format chunk replaces an earlier one, even with nothing if it is unsupported,
        // whereas the first non-empty data chunk wins. Samples are converted after the walk, so
        // the two may come in either order.
        if (has_id(bytes, at, "fmt ")) format = parse_format(chunk);
        if (has_id(bytes, at, "data") && data.empty()) data = chunk;
        // A 5-byte chunk moves on by 6. This may step one past the end, which the loop condition
        // handles.
        at = body + size + (size & 1);
    }
    if (!format) return false;

    // A truncated data chunk keeps its whole frames only.
    const std::size_t sample_bytes = static_cast<std::size_t>(format->bits / 8);
    // parse_format admits only 1 or 2 channels of 8 or 16 bits, so this is never zero. For 16-bit
    // stereo it is 4, and 10 bytes of data give 2 frames.
    const std::size_t frame_bytes = sample_bytes * static_cast<std::size_t>(format->channels);
    const std::size_t frames = std::min(data.size() / frame_bytes, max_sound_frames);
    if (frames == 0) return false;

    Pcm samples(frames * static_cast<std::size_t>(format->channels));
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = sample_at(data, i * sample_bytes, format->bits);
    // The sound is written only after every check has passed, so a false return leaves it
    // untouched for decode_sound to hand to decode_ogg.
    sound.samples = std::make_shared<const Pcm>(std::move(samples));
    sound.channels = format->channels;
    sound.rate = format->rate;
    return true;
}

}  // namespace kit::detail
