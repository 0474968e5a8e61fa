// Every game sound, decoded once and requested by name. Each name keeps its own channel, so a sound
// never overlaps itself while different names play together.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/audio.h"

namespace quorvane {

struct SoundEntry {
    std::string name;
    kit::SoundRef sound;
    kit::Channel channel = 0;  // the channel of the last play
    float volume = 1.0f;
};

struct SoundBank {
    std::vector<SoundEntry> entries;  // in the order they were added
    int sound_enabled = 1;
};

SoundBank& sound_bank();

void add_sound(const std::string& name, const std::string& url);
// restart 0: a sound still playing goes on untouched; restart 1: it starts again from the beginning.
// A name is matched after ASCII upper-casing; an unknown name does nothing.
void play_named_sound(std::string_view name, int restart);
// The requests of gameplay and the screens, made only while sounds are enabled.
void request_sound(std::string_view name, int restart);
void stop_all_sounds();
void clear_sound_bank();
// Fills the bank and makes the named backgrounds, flash and banners behind the loading bar.
void load_sound_bank();

}  // namespace quorvane
