/*
 * Turns a Replay into bytes and back. encode_replay writes the magic, the header, the runs of
 * equal frames, the checkpoints and a checksum over all of it; decode_replay reads them in the
 * same order, so a field changed in one must change in the other. Writer appends to a string,
 * while Reader moves through a view and answers false when the bytes run out, which decoding turns
 * into a reason for refusal. append_frame builds the runs that both work on.
 */
#include "replay/replay_file.h"

#include <zlib.h>

#include <array>
#include <bit>
#include <cstring>

namespace quorvane {
namespace {

constexpr char magic[4] = {'Q', 'R', 'P', 'L'};
constexpr std::uint8_t flag_played = 0x40;
constexpr std::uint8_t flag_presses = 0x80;
// One bit for each control, from bit 0 up. These share a byte with the two flags above, so there
// is room for six controls at most.
constexpr std::uint8_t held_bits = (1u << control::count) - 1;

std::uint32_t crc_of(std::string_view bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most a uInt per call; replay files are far below that.
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    return static_cast<std::uint32_t>(crc);
}

class Writer {
public:
    template <typename T>
    void fixed(T value) {
        // Unsigned, so that the shifts bring in zeros for negative values too. The low byte goes
        // first on every machine: 0x1234 is written as 34 12.
        auto bits = static_cast<std::make_unsigned_t<T>>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            out += static_cast<char>(bits & 0xFF);
            bits = static_cast<decltype(bits)>(bits >> 8);
        }
    }
    void varint(std::uint64_t value) {
        // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC
        // 02, and values below 128 take one byte.
        while (value >= 0x80) {
            out += static_cast<char>((value & 0x7F) | 0x80);
            value >>= 7;
        }
        out += static_cast<char>(value);
    }
    std::string out;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    template <typename T>
    bool fixed(T& value) {
        // pos_ never passes the size, so this subtraction cannot wrap. A failed read leaves both
        // pos_ and value as they were.
        if (bytes_.size() - pos_ < sizeof(T)) return false;
        std::make_unsigned_t<T> bits = 0;
        for (std::size_t i = sizeof(T); i-- > 0;) {
            bits = static_cast<decltype(bits)>(bits << 8 | static_cast<std::uint8_t>(bytes_[pos_ + i]));
        }
        pos_ += sizeof(T);
        value = static_cast<T>(bits);
        return true;
    }
    bool varint(std::uint64_t& value) {
        value = 0;
        // The shift runs from 0 to 63 in sevens, so at most ten bytes are read before the number
        // is refused.
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t byte = 0;
            if (!fixed(byte)) return false;
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) return true;
        }
        return false;  // longer than any 64-bit number
    }
    bool at_end() const { return pos_ == bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

void write_run(Writer& w, const FrameRun& run) {
    w.varint(run.frames);
    std::uint8_t pressed = 0;
    for (int c = 0; c < control::count; ++c) {
        if (run.reads.presses[static_cast<std::size_t>(c)] != 0) pressed |= static_cast<std::uint8_t>(1u << c);
    }
    std::uint8_t flags = run.reads.held & held_bits;
    if (run.played) flags |= flag_played;
    if (pressed != 0) flags |= flag_presses;
    w.fixed(flags);
    // Without presses the run ends at its flags: 300 played frames with nothing held are AC 02 40.
    // Otherwise a mask follows, then a count for each control in it, in control order, as read_run
    // expects.
    if (pressed == 0) return;
    w.fixed(pressed);
    for (int c = 0; c < control::count; ++c) {
        if (pressed & (1u << c)) w.varint(run.reads.presses[static_cast<std::size_t>(c)]);
    }
}

// Empty when the run is whole and within bounds, else what is wrong with it.
std::string read_run(Reader& r, FrameRun& run) {
    std::uint64_t frames = 0;
    std::uint8_t flags = 0;
    if (!r.varint(frames) || !r.fixed(flags)) return "cut short in the frames";
    // Checked while still 64 bits wide, before the cast below could cut a huge count down to an
    // acceptable one.
    if (frames == 0 || frames > max_replay_slots) return "a run of " + std::to_string(frames) + " frames";
    if (flags & ~(held_bits | flag_played | flag_presses)) return "unknown frame flags";
    run.frames = static_cast<std::uint32_t>(frames);
    run.played = (flags & flag_played) != 0;
    run.reads.held = flags & held_bits;
    if (flags & flag_presses) {
        std::uint8_t pressed = 0;
        if (!r.fixed(pressed)) return "cut short in the frames";
        // write_run sets the flag only when some control was pressed, so an empty mask never comes
        // from it; the same goes for a zero count below.
        if (pressed == 0) return "bad press mask";
        // Gameplay takes a control's presses only after finding it held.
        if (pressed & ~run.reads.held) return "a press of a control not held";
        for (int c = 0; c < control::count; ++c) {
            if (!(pressed & (1u << c))) continue;
            std::uint64_t count = 0;
            if (!r.varint(count)) return "cut short in the frames";
            if (count == 0) return "bad press count";
            if (count > max_recorded_presses) return std::to_string(count) + " presses of a control in one frame";
            run.reads.presses[static_cast<std::size_t>(c)] = static_cast<std::uint32_t>(count);
        }
    }
    // A paused frame reads no control: the field is not updated.
    if (!run.played && !(run.reads == ControlFrame{})) return "a paused frame with control reads";
    return {};
}

}  // namespace

std::uint64_t Replay::frame_count() const {
    std::uint64_t n = 0;
    for (const auto& run : runs) n += run.frames;
    return n;
}

std::uint64_t Replay::played_frame_count() const {
    std::uint64_t n = 0;
    for (const auto& run : runs) n += run.played ? run.frames : 0;
    return n;
}

void Replay::append_frame(bool played, const ControlFrame& reads) {
    // A frame equal to the one before only lengthens its run, so holding a control steadily for
    // 100 frames costs one run. Any change in the reads, or between play and pause, starts a new
    // one.
    if (!runs.empty() && runs.back().played == played && runs.back().reads == reads) {
        runs.back().frames += 1;
    } else {
        runs.push_back({1, played, reads});
    }
}

std::string encode_replay(const Replay& replay) {
    Writer w;
    w.out.append(magic, sizeof magic);
    w.fixed(replay_format_version);
    w.fixed(replay.gameplay_version);
    const ReplayStart& s = replay.start;
    w.fixed(s.seed);
    w.fixed(s.start_slot);
    w.fixed(s.weapon_class);
    w.fixed(s.fire_interval_ms);
    w.fixed(s.fire_due_in_ms);
    w.fixed(s.score_tick_due_in_ms);
    w.fixed(replay.checkpoint_interval);
    w.fixed(replay.final_score);
    w.fixed(replay.final_level);
    w.fixed(replay.final_hash);
    w.varint(replay.runs.size());
    for (const auto& run : replay.runs) write_run(w, run);
    w.varint(replay.checkpoints.size());
    for (std::uint64_t hash : replay.checkpoints) w.fixed(hash);
    // The checksum is worked out before its own four bytes are appended, so it covers everything
    // before it, the magic included.
    w.fixed(crc_of(w.out));
    return std::move(w.out);
}

DecodedReplay decode_replay(std::string_view bytes) {
    const auto fail = [](std::string why) { return DecodedReplay{std::nullopt, std::move(why)}; };
    if (bytes.size() > max_replay_bytes) return fail("larger than " + std::to_string(max_replay_bytes) + " bytes");
    // The size test comes first: it keeps memcmp inside the bytes and the subtractions of 4 below
    // from wrapping.
    if (bytes.size() < sizeof magic + 4 || std::memcmp(bytes.data(), magic, sizeof magic) != 0) {
        return fail("not a replay file");
    }
    Reader tail(bytes.substr(bytes.size() - 4));
    std::uint32_t stored_crc = 0;
    // The result can be ignored, as tail holds exactly the four bytes this takes.
    tail.fixed(stored_crc);
    if (stored_crc != crc_of(bytes.substr(0, bytes.size() - 4))) return fail("checksum does not match");

    // Only what lies between the magic and the checksum, so at_end below means that the checksum
    // comes next.
    Reader r(bytes.substr(sizeof magic, bytes.size() - sizeof magic - 4));
    Replay replay;
    std::uint16_t format = 0;
    ReplayStart& s = replay.start;
    if (!r.fixed(format)) return fail("cut short in the header");
    if (format != replay_format_version) return fail("unknown format version " + std::to_string(format));
    const bool header = r.fixed(replay.gameplay_version) && r.fixed(s.seed) && r.fixed(s.start_slot) &&
                        r.fixed(s.weapon_class) && r.fixed(s.fire_interval_ms) && r.fixed(s.fire_due_in_ms) &&
                        r.fixed(s.score_tick_due_in_ms) && r.fixed(replay.checkpoint_interval) &&
                        r.fixed(replay.final_score) && r.fixed(replay.final_level) && r.fixed(replay.final_hash);
    if (!header) return fail("cut short in the header");
    // The checkpoint count below is divided by this, and so is the frame number in playback.
    if (replay.checkpoint_interval == 0) return fail("checkpoint interval 0");

    std::uint64_t run_count = 0;
    if (!r.varint(run_count)) return fail("cut short in the frames");
    if (run_count == 0 || run_count > max_replay_slots) return fail("bad run count");
    std::uint64_t frames = 0, played = 0;
    for (std::uint64_t i = 0; i < run_count; ++i) {
        FrameRun run;
        if (auto why = read_run(r, run); !why.empty()) return fail(why);
        if (i == 0 && run.played) return fail("a played first frame");
        if (i > 0 && !run.played && run.frames == 1) return fail("a one-frame pause");
        // Each run is within max_replay_slots and the totals are tested after each one, so neither
        // sum can overflow.
        frames += run.frames;
        played += run.played ? run.frames : 0;
        if (played > max_replay_frames) return fail("more than " + std::to_string(max_replay_frames) + " frames of play");
        if (frames > max_replay_slots) return fail("more than " + std::to_string(max_replay_slots) + " frames");
        // Runs are added as they are read, not reserved from run_count, so a false count cannot
        // claim more memory than the bytes in the file bear out.
        replay.runs.push_back(run);
    }

    std::uint64_t checkpoint_count = 0;
    if (!r.varint(checkpoint_count)) return fail("cut short in the checkpoints");
    // The last frame has no checkpoint, hence the minus one: at an interval of 225, 450 frames
    // have one checkpoint and 451 have two. There is at least one frame here, as no run is empty.
    // Testing before the resize also bounds its size, and playback relies on the count when it
    // indexes the checkpoints.
    if (checkpoint_count != (frames - 1) / replay.checkpoint_interval) return fail("wrong number of checkpoints");
    replay.checkpoints.resize(checkpoint_count);
    for (auto& hash : replay.checkpoints) {
        if (!r.fixed(hash)) return fail("cut short in the checkpoints");
    }
    if (!r.at_end()) return fail("bytes after the checkpoints");
    return {std::move(replay), {}};
}

}  // namespace quorvane
