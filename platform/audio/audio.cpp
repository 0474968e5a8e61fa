// The channel operations over the one mixer, and how the platform starts it and keeps its time.
#include <cmath>

#include "audio/audio_backend.h"
#include "audio/mixer.h"
#include "audio/sound_events.h"
#include "core/backend.h"

namespace kit::detail {
namespace {

Mixer mixer;
SoundDevice device;
bool device_open = false;

void close_device() {
    if (device_open) device.close();
    device_open = false;
}

// Without a device the mixer follows the kit's clock: frames due since the origin, minus those
// already advanced, so no rounding accumulates however often it syncs.
struct SilentClock {
    bool started = false;
    double origin_ms = 0;
    double last_ms = 0;
    std::int64_t frames = 0;
} silent_clock;

}  // namespace

void use_sound_device(SoundDevice given) {
    close_device();
    device = given;
}

void audio_start(bool use_device) {
    close_device();
    silent_clock = {};
    if (use_device && device.open) device_open = device.open(mixer);
}

void audio_stop() {
    close_device();
    mixer.clear();
    silent_clock = {};
    headless::clear_sound_events();
}

void audio_sync() {
    if (device_open || !has_backend()) return;
    const double now = backend().now_ms();
    SilentClock& clock = silent_clock;
    if (!clock.started || now < clock.last_ms) clock = {true, now, now, 0};  // a fresh or reset clock
    clock.last_ms = now;
    const auto due = static_cast<std::int64_t>(std::floor((now - clock.origin_ms) * Mixer::output_rate / 1000.0));
    mixer.advance(due - clock.frames);
    clock.frames = due;
}

}  // namespace kit::detail

namespace kit {

using detail::mixer;
using detail::record_sound_event;
using headless::SoundOp;

Channel play_sound(const SoundRef& sound, Channel channel) {
    detail::audio_sync();
    channel = mixer.play(sound, channel, false);
    record_sound_event(SoundOp::play, channel, sound.get());
    return channel;
}

Channel cue_sound(const SoundRef& sound, Channel channel) {
    detail::audio_sync();
    channel = mixer.play(sound, channel, true);
    record_sound_event(SoundOp::cue, channel, sound.get());
    return channel;
}

Channel alloc_channel() { return mixer.alloc(); }

void stop_channel(Channel channel) {
    detail::audio_sync();
    mixer.stop(channel);
    record_sound_event(SoundOp::stop, channel);
}

void set_channel_paused(Channel channel, bool paused) {
    detail::audio_sync();
    mixer.set_paused(channel, paused);
    record_sound_event(paused ? SoundOp::pause : SoundOp::resume, channel);
}

void set_channel_volume(Channel channel, float volume) {
    detail::audio_sync();
    mixer.set_volume(channel, volume);
    record_sound_event(SoundOp::volume, channel, nullptr, detail::clamp_volume(volume));
}

// Recorded as a volume event on channel 0, which no sound ever plays on.
void set_master_volume(float volume) {
    mixer.set_master_volume(volume);
    record_sound_event(SoundOp::volume, 0, nullptr, detail::clamp_volume(volume));
}

float master_volume() { return mixer.master_volume(); }

int channel_playing(Channel channel) {
    detail::audio_sync();
    return mixer.playing(channel) ? 1 : 0;
}

}  // namespace kit
