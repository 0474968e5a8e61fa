#include "audio/audio_device.h"

#include <SDL.h>

#include <cstdio>

#if !defined(_WIN32)
#include <alsa/asoundlib.h>
#endif

namespace kit::detail {
namespace {

// About 21 ms at 48 kHz: short enough that a sound starts with its frame.
constexpr Uint16 buffer_frames = 1024;

void fill_from_mixer(void* mixer, Uint8* stream, int bytes) {
    constexpr int frame_bytes = 2 * sizeof(std::int16_t);
    static_cast<Mixer*>(mixer)->render(reinterpret_cast<std::int16_t*>(stream), bytes / frame_bytes);
}

#if !defined(_WIN32)
// ALSA writes a line on stderr for every device it probes and cannot open; a machine without a
// sound card is normal, and the one line below says all that matters.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}
#endif

bool no_device(const char* reason) {
    std::fprintf(stderr, "No audio device (%s): sounds are silent.\n", reason);
    return false;
}

}  // namespace

bool AudioDevice::open(Mixer& mixer) {
    close();
#if !defined(_WIN32)
    snd_lib_error_set_handler(quiet_alsa);
#endif
    SDL_SetMainReady();  // main() is the program's own, not SDL's wrapper
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return no_device(SDL_GetError());
    SDL_AudioSpec wanted{};
    wanted.freq = Mixer::output_rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = buffer_frames;
    wanted.callback = fill_from_mixer;
    wanted.userdata = &mixer;
    // No changes allowed: SDL converts to whatever the hardware wants.
    id_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (id_ == 0) {
        const bool failed = no_device(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return failed;
    }
    SDL_PauseAudioDevice(id_, 0);
    return true;
}

SoundDevice sdl_sound_device() {
    static AudioDevice device;
    return {[](Mixer& mixer) { return device.open(mixer); }, [] { device.close(); }};
}

void AudioDevice::close() {
    if (id_ == 0) return;
    SDL_CloseAudioDevice(id_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    id_ = 0;
}

}  // namespace kit::detail
