// Decoders from file bytes to a sound's 16-bit PCM, mono or stereo as the file is. Each fills
// samples, channels and rate and returns true, or returns false and leaves the sound empty.
#pragma once

#include <cstdint>
#include <span>

#include "audio/sound.h"

namespace kit::detail {

bool decode_wav(std::span<const std::uint8_t> bytes, Sound& sound);
bool decode_ogg(std::span<const std::uint8_t> bytes, Sound& sound);

}  // namespace kit::detail
