// The headless backend's log of sound requests.
#pragma once

#include "kit/headless.h"

namespace kit::detail {

// Off while the headless recording is off, so a long unrecorded run keeps no log.
void set_sound_recording(bool on);
// Appends the request, stamped with the kit's clock, when the headless backend is in use.
void record_sound_event(headless::SoundOp op, Channel channel, const Sound* sound = nullptr,
                        float volume = 1.0f);

}  // namespace kit::detail
