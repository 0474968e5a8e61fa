// How the platform starts the mixer and keeps its clock.
#pragma once

namespace kit::detail {

class Mixer;

// A sound card's output, pulling its frames from the mixer on a thread of its own. The real
// platform provides one (kit's SDL device); the headless kit alone has none.
struct SoundDevice {
    bool (*open)(Mixer& mixer) = nullptr;  // false when the system has no device to give
    void (*close)() = nullptr;
};
void use_sound_device(SoundDevice device);

// With a device (one was given to use_sound_device) the mixer feeds it from the audio thread; without one (headless, or no device
// could be opened) it keeps time silently on the kit's clock.
void audio_start(bool use_device);
void audio_stop();
// Advances a device-less mixer to the kit's clock; nothing when a device drives it.
void audio_sync();

}  // namespace kit::detail
