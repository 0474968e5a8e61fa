// OGG Vorbis reader over bytes in memory, through libvorbisfile's callbacks.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "audio/sound_decode.h"

namespace kit::detail {
namespace {

// The callbacks keep pos between 0 and bytes.size(): reads are clipped to what remains and seeks
// outside are refused. The unsigned subtraction in read_memory relies on that.
struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
};

// Follows fread: the result counts whole items, not bytes. With 10 bytes left, size 4 and count 5
// it copies 8 bytes and returns 2; a size of 0 would otherwise divide by zero.
std::size_t read_memory(void* into, std::size_t size, std::size_t count, void* source) {
    auto& reader = *static_cast<MemoryReader*>(source);
    if (size == 0) return 0;
    const std::size_t items = std::min(count, (reader.bytes.size() - reader.pos) / size);
    if (items > 0) std::memcpy(into, reader.bytes.data() + reader.pos, items * size);
    reader.pos += items * size;
    return items;
}

int seek_memory(void* source, ogg_int64_t offset, int whence) {
    auto& reader = *static_cast<MemoryReader*>(source);
    const auto size = static_cast<ogg_int64_t>(reader.bytes.size());
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(reader.pos);
    else if (whence == SEEK_END) base = size;
    else if (whence != SEEK_SET) return -1;
    // Testing the offset against both ends before adding keeps base + offset from overflowing.
    // Landing exactly on the end is allowed, and a refused seek leaves pos alone.
    if (offset < -base || offset > size - base) return -1;
    reader.pos = static_cast<std::size_t>(base + offset);
    return 0;
}

long tell_memory(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->pos); }

}  // namespace

bool decode_ogg(std::span<const std::uint8_t> bytes, Sound& sound) {
    MemoryReader reader{bytes};
    // No close callback: the bytes belong to the caller, so ov_clear has nothing to release there.
    const ov_callbacks callbacks{read_memory, seek_memory, nullptr, tell_memory};
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return false;

    const vorbis_info* info = ov_info(&file, -1);
    const int channels = info ? info->channels : 0;
    const long rate = info ? info->rate : 0;
    Pcm samples;
    if ((channels == 1 || channels == 2) && sound_rate_ok(rate)) {
        const auto width = static_cast<std::size_t>(channels);
        const std::size_t max_samples = max_sound_frames * width;
        // The stream's length, when it tells one, sizes the samples at once.
        const ogg_int64_t total = ov_pcm_total(&file, -1);
        // ov_pcm_total is negative on failure, hence the sign test before the cast. The cap keeps
        // a false length from reserving more than the decoder would ever fill.
        if (total > 0) samples.reserve(std::min(static_cast<std::size_t>(total) * width, max_samples));
        // Decode until the end, the first unrecoverable error (keeping what came before) or a
        // chained stream whose format differs.
        constexpr int big_endian = std::endian::native == std::endian::big;
        std::int16_t buffer[4096];
        int link = 0;
        while (samples.size() < max_samples) {
            const long got = ov_read(&file, reinterpret_cast<char*>(buffer), sizeof buffer, big_endian, 2, 1, &link);
            // OV_HOLE marks a gap in the data and is itself negative, so it must be tested before
            // the check that ends the loop.
            if (got == OV_HOLE) continue;
            if (got <= 0) break;
            const vorbis_info* now = ov_info(&file, link);
            if (!now || now->channels != channels || now->rate != rate) break;
            // ov_read counts bytes: 4096 bytes of stereo are 2048 samples, or 1024 frames.
            // Rounding to width, with max_samples also a multiple of it, keeps left and right
            // paired.
            const std::size_t whole_frames = static_cast<std::size_t>(got) / 2 / width * width;
            const std::size_t keep = std::min(whole_frames, max_samples - samples.size());
            samples.insert(samples.end(), buffer, buffer + keep);
        }
    }
    // Also reached when the format was refused, because a successful open must be cleared either
    // way.
    ov_clear(&file);

    if (samples.empty()) return false;
    samples.shrink_to_fit();  // only when the stream's length was wrong
    sound.samples = std::make_shared<const Pcm>(std::move(samples));
    sound.channels = channels;
    sound.rate = static_cast<int>(rate);
    return true;
}

}  // namespace kit::detail
