// The drawing state every draw call is made with.
#pragma once

#include "kit/headless.h"

namespace kit::detail {

// The recorded state is the state itself, so the headless record is exact by construction.
using DrawState = kit::headless::DrawState;

}  // namespace kit::detail
