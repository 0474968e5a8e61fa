// load_sound: file bytes through the matching decoder; anything unreadable is an empty sound.
#include <map>

#include "audio/sound.h"
#include "audio/sound_decode.h"
#include "io/asset_url.h"
#include "kit/assets.h"
#include "kit/audio.h"
#include "kit/stream.h"

namespace kit {
namespace {

SoundRef decode_sound(std::span<const std::uint8_t> bytes, int flags) {
    auto sound = std::make_shared<Sound>();
    sound->loop = (flags & sound_loop) != 0;
    if (!detail::decode_wav(bytes, *sound)) detail::decode_ogg(bytes, *sound);
    return sound;
}

// The files built into the executable never change, so the samples decoded from one are shared by
// every later load of it while any sound holds them (the toolkit's buttons all load the same
// click; the sound bank loads one explosion for two entries). Each load is still a sound of its own.
bool built_in(std::span<const std::uint8_t> bytes) {
    for (const EmbeddedFile& file : embedded_files()) {
        if (file.bytes.data() == bytes.data() && file.bytes.size() == bytes.size()) return true;
    }
    return false;
}

struct DecodedAsset {
    std::weak_ptr<const Pcm> samples;
    int channels = 0, rate = 0;
};
std::map<const std::uint8_t*, DecodedAsset>& decoded_assets() {
    static std::map<const std::uint8_t*, DecodedAsset> assets;
    return assets;
}

}  // namespace

SoundRef load_sound(const std::string& url, int flags) {
    const auto asset = detail::asset_bytes(url);
    if (asset && built_in(*asset)) {
        DecodedAsset& decoded = decoded_assets()[asset->data()];
        if (auto samples = decoded.samples.lock()) {
            auto sound = std::make_shared<Sound>();
            sound->samples = std::move(samples);
            sound->channels = decoded.channels;
            sound->rate = decoded.rate;
            sound->loop = (flags & sound_loop) != 0;
            return sound;
        }
        auto sound = decode_sound(*asset, flags);
        decoded = {sound->samples, sound->channels, sound->rate};
        return sound;
    }
    const auto bytes = load_bytes(url);
    return decode_sound(bytes ? std::span<const std::uint8_t>(*bytes) : std::span<const std::uint8_t>{}, flags);
}

double sound_length_ms(const SoundRef& sound) {
    if (!sound || sound->empty()) return 0;
    return static_cast<double>(sound->frames()) * 1000.0 / sound->rate;
}

}  // namespace kit
