// The real backend: an SDL window with an OpenGL 3.3 core context, SDL events and a real clock.
#pragma once

#include <memory>

#include "core/backend.h"

namespace kit::detail {

std::unique_ptr<Backend> make_sdl_backend();

}  // namespace kit::detail
