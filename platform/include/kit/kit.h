/// @file
/// The game kit: everything the program needs from the platform.
#pragma once

#include "kit/assets.h"
#include "kit/audio.h"
#include "kit/graphics.h"
#include "kit/input.h"
#include "kit/stream.h"
#include "kit/random.h"
#include "kit/system.h"
#include "kit/time.h"
#include "kit/utf8.h"
