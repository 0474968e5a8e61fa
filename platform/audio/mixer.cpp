/*
 * Mixes playing sounds into 16-bit stereo and keeps each channel's position in its sound. Callers
 * start and adjust voices by channel number; time then moves through either render, which produces
 * samples, or advance, which only moves positions. Both finish by retiring voices that have played
 * out. Public methods take the mutex, since the audio thread may call render at the same time; the
 * private helpers take no lock and rely on their caller holding it.
 */
#include "audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kit::detail {

Channel Mixer::play(const SoundRef& sound, Channel channel, bool paused) {
    std::lock_guard lock(mutex_);
    if (channel <= 0) {
        while (voices_.contains(next_channel_)) ++next_channel_;
        channel = next_channel_++;
    }
    // Reusing a channel replaces its sound and restarts it, but keeps its volume and reservation.
    Voice& voice = voices_[channel];
    voice.sound = sound && !sound->empty() ? sound : nullptr;
    voice.pos = 0;
    voice.paused = paused;
    if (!voice.sound && !voice.reserved) voices_.erase(channel);  // an empty sound ends at once
    return channel;
}

Channel Mixer::alloc() {
    std::lock_guard lock(mutex_);
    while (voices_.contains(next_channel_)) ++next_channel_;
    voices_[next_channel_].reserved = true;
    return next_channel_++;
}

void Mixer::stop(Channel channel) {
    std::lock_guard lock(mutex_);
    // Drops the reservation and volume too, so a later play on this number starts from a new
    // Voice.
    voices_.erase(channel);
}

void Mixer::set_paused(Channel channel, bool paused) {
    std::lock_guard lock(mutex_);
    if (Voice* voice = find(channel)) voice->paused = paused;
}

void Mixer::set_volume(Channel channel, float volume) {
    std::lock_guard lock(mutex_);
    if (Voice* voice = find(channel)) voice->volume = clamp_volume(volume);
}

bool Mixer::playing(Channel channel) const {
    std::lock_guard lock(mutex_);
    const auto it = voices_.find(channel);
    return it != voices_.end() && it->second.sounding();
}

void Mixer::set_master_volume(float volume) {
    std::lock_guard lock(mutex_);
    master_volume_ = clamp_volume(volume);
}

float Mixer::master_volume() const {
    std::lock_guard lock(mutex_);
    return master_volume_;
}

void Mixer::clear() {
    std::lock_guard lock(mutex_);
    // next_channel_ keeps counting, so automatic numbering does not go back to earlier numbers.
    voices_.clear();
    master_volume_ = 1.0f;
}

void Mixer::render(std::int16_t* out, int frames) {
    std::lock_guard lock(mutex_);
    const auto samples = static_cast<std::size_t>(std::max(frames, 0)) * 2;
    // Sums are held as floats so that loud voices can exceed the 16-bit range until the final
    // clamp: 30000 + 10000 at master volume 0.5 gives 20000, at 1.0 it gives 32767.
    acc_.assign(samples, 0.0f);
    for (auto& [channel, voice] : voices_)
        if (voice.sounding()) mix_voice(voice, acc_.data(), frames);
    finish_ended_voices();
    for (std::size_t i = 0; i < samples; ++i)
        out[i] = static_cast<std::int16_t>(std::lrint(std::clamp(acc_[i] * master_volume_, -32768.0f, 32767.0f)));
}

void Mixer::advance(std::int64_t frames) {
    std::lock_guard lock(mutex_);
    // A negative count would become a huge unsigned step below.
    if (frames <= 0) return;
    for (auto& [channel, voice] : voices_) {
        if (!voice.sounding()) continue;
        voice.pos += static_cast<std::uint64_t>(frames) * static_cast<std::uint64_t>(voice.sound->rate);
        if (voice.sound->loop) voice.pos %= voice.end();
    }
    finish_ended_voices();
}

// Linear interpolation between the two source frames around each output frame.
void Mixer::mix_voice(Voice& voice, float* acc, int frames) const {
    const Sound& sound = *voice.sound;
    const std::uint64_t end = voice.end();
    const std::uint64_t last = sound.frames() - 1;
    const auto step = static_cast<std::uint64_t>(sound.rate);
    for (int i = 0; i < frames; ++i) {
        if (voice.pos >= end) {
            if (!sound.loop) break;
            voice.pos %= end;
        }
        // The position counts source frames times output_rate, so stepping by the sound's rate
        // stays exact. At 24000 Hz into 48000 Hz, three steps give 72000: source frame 1, fraction
        // 0.5.
        const std::uint64_t at = voice.pos / output_rate;
        // After the last frame a loop blends into its first; a one-shot holds its last.
        const std::uint64_t next = at < last ? at + 1 : (sound.loop ? 0 : last);
        const float frac = static_cast<float>(voice.pos % output_rate) / output_rate;
        for (int side = 0; side < 2; ++side) {
            const float a = sound.sample(at, side);
            const float b = sound.sample(next, side);
            acc[2 * i + side] += (a + (b - a) * frac) * voice.volume;
        }
        voice.pos += step;
    }
}

// A sound that has played out leaves its channel idle (reserved) or ends the channel.
void Mixer::finish_ended_voices() {
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& voice = it->second;
        const bool ended = voice.sound && !voice.sound->loop && voice.pos >= voice.end();
        if (ended) voice.sound = nullptr;
        // erase returns the following element, so the loop header does no increment.
        it = ended && !voice.reserved ? voices_.erase(it) : std::next(it);
    }
}

Mixer::Voice* Mixer::find(Channel channel) {
    const auto it = voices_.find(channel);
    return it == voices_.end() ? nullptr : &it->second;
}

}  // namespace kit::detail
