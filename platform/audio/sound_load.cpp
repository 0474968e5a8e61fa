// load_sound: file bytes through the matching decoder; anything unreadable is an empty sound.
#include "audio/sound.h"
#include "audio/sound_decode.h"
#include "kit/audio.h"
#include "kit/stream.h"

namespace kit {

SoundRef load_sound(const std::string& url, int flags) {
    auto sound = std::make_shared<Sound>();
    sound->loop = (flags & sound_loop) != 0;
    if (const auto bytes = load_bytes(url)) {
        if (!detail::decode_wav(*bytes, *sound)) detail::decode_ogg(*bytes, *sound);
    }
    return sound;
}

double sound_length_ms(const SoundRef& sound) {
    if (!sound || sound->empty()) return 0;
    return static_cast<double>(sound->frames()) * 1000.0 / sound->rate;
}

}  // namespace kit
