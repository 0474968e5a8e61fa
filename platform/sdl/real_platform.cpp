// The start of the real platform: SDL's window and sound device. Apart from the rest of the
// kit, so that programs without a screen (kit_headless) carry no SDL.
#include "audio/audio_backend.h"
#include "audio/audio_device.h"
#include "core/backend.h"
#include "core/quit_signals.h"
#include "kit/system.h"
#include "sdl/sdl_backend.h"

namespace kit {

void init_platform() {
    detail::use_sound_device(detail::sdl_sound_device());
    detail::install_backend(detail::make_sdl_backend());
    detail::catch_quit_signals();
}

}  // namespace kit
