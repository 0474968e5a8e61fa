// The real backend: an SDL window with an OpenGL 3.3 core context, SDL events and a real clock.
#pragma once

#include <memory>

#include "core/backend.h"
#include "sdl/frame_counts.h"

namespace kit::detail {

std::unique_ptr<Backend> make_sdl_backend();
// What the open screen's renderer drew and showed (zeros without the real backend or a screen).
FrameCounts screen_frame_counts();

}  // namespace kit::detail
