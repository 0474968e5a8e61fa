// The real output: an SDL audio device whose thread pulls its frames from the mixer.
#pragma once

#include <cstdint>

#include "audio/audio_backend.h"
#include "audio/mixer.h"

namespace kit::detail {

class AudioDevice {
public:
    AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    ~AudioDevice() { close(); }

    // Opens a 48 kHz stereo device and starts it; false when the system has none to give.
    bool open(Mixer& mixer);
    void close();
    bool is_open() const { return id_ != 0; }

private:
    std::uint32_t id_ = 0;
};

// The SDL device, for use_sound_device.
SoundDevice sdl_sound_device();

}  // namespace kit::detail
