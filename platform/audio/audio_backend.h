// How the platform starts the mixer and keeps its clock.
#pragma once

namespace kit::detail {

// With a device the mixer feeds it from the audio thread; without one (headless, or no device
// could be opened) it keeps time silently on the kit's clock.
void audio_start(bool use_device);
void audio_stop();
// Advances a device-less mixer to the kit's clock; nothing when a device drives it.
void audio_sync();

}  // namespace kit::detail
