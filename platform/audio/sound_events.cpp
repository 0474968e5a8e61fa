/*
 * Keeps one process-wide list of sound requests, appended to only while recording is on and a
 * headless backend is installed. Turning recording off keeps the earlier entries;
 * clear_sound_events drops them.
 */
#include "audio/sound_events.h"

#include "core/backend.h"

namespace kit::detail {
namespace {
std::vector<headless::SoundEvent> events;
bool recording = true;
}

void set_sound_recording(bool on) { recording = on; }

void record_sound_event(headless::SoundOp op, Channel channel, const Sound* sound, float volume) {
    if (!recording || !has_backend() || !backend().is_headless()) return;
    events.push_back({op, sound, channel, volume, backend().now_ms()});
}

}  // namespace kit::detail

namespace kit::headless {

const std::vector<SoundEvent>& sound_events() { return detail::events; }
void clear_sound_events() { detail::events.clear(); }

}  // namespace kit::headless
