// The software mixer: channels by number, each playing one sound resampled to the output rate.
// Every member locks, so the audio thread can render while the main thread changes channels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "audio/sound.h"
#include "kit/audio.h"

namespace kit::detail {

inline float clamp_volume(float volume) { return volume > 0 ? std::min(volume, 1.0f) : 0.0f; }  // NaN too

class Mixer {
public:
    static constexpr int output_rate = 48000;

    // Starts the sound (paused when asked) on the channel, replacing what it played, or on a new
    // channel when none is given. A channel made this way is forgotten once it has played out or
    // is stopped; one from alloc() only goes idle when its sound ends, and stop() forgets it.
    Channel play(const SoundRef& sound, Channel channel, bool paused);
    Channel alloc();
    void stop(Channel channel);
    void set_paused(Channel channel, bool paused);
    void set_volume(Channel channel, float volume);  // clamped to 0..1
    bool playing(Channel channel) const;
    void set_master_volume(float volume);  // scales the whole mix; clamped to 0..1
    float master_volume() const;
    void clear();  // forgets every channel and puts the master volume back to 1

    // Mixes the next frames into interleaved stereo, saturating, and moves the channels on.
    void render(std::int16_t* out, int frames);
    // Moves the channels on as if that many frames had been rendered.
    void advance(std::int64_t frames);

private:
    struct Voice {
        SoundRef sound;  // null while idle
        // Position in the sound, in 1/output_rate source frames: each output frame adds the
        // sound's rate, so time is kept exactly in integers whatever the two rates.
        std::uint64_t pos = 0;
        float volume = 1.0f;
        bool paused = false;
        bool reserved = false;  // made by alloc(): survives the end of its sound

        bool sounding() const { return sound && !paused; }
        std::uint64_t end() const { return sound->frames() * std::uint64_t{output_rate}; }
    };

    void mix_voice(Voice& voice, float* acc, int frames) const;
    void finish_ended_voices();
    Voice* find(Channel channel);

    mutable std::mutex mutex_;
    std::unordered_map<Channel, Voice> voices_;
    Channel next_channel_ = 1;
    float master_volume_ = 1.0f;
    std::vector<float> acc_;  // render's scratch buffer
};

}  // namespace kit::detail
