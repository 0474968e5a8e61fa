// Sound decoding through the kit's loader (WAV, then OGG Vorbis), on any file: a sound that
// decodes has a format the mixer plays and stays within the kit's length limit.
#include <cstddef>
#include <cstdint>

#include "audio/sound.h"
#include "fuzz_asset.h"
#include "fuzz_check.h"
#include "kit/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kit::SoundRef sound = kit::load_sound(fuzz::as_asset(data, size));
    FUZZ_CHECK(sound);  // a file that does not decode still gives a sound, an empty one
    if (sound->empty()) return 0;

    FUZZ_CHECK(sound->channels == 1 || sound->channels == 2);
    FUZZ_CHECK(kit::detail::sound_rate_ok(sound->rate));
    FUZZ_CHECK(sound->samples->size() % static_cast<std::size_t>(sound->channels) == 0);
    FUZZ_CHECK(sound->frames() <= kit::detail::max_sound_frames);
    FUZZ_CHECK(kit::sound_length_ms(sound) <= 600'000.0);
    return 0;
}
