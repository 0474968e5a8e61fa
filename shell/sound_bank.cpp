/*
 * Keeps one entry per added sound, holding the loaded sound and its current channel, and finds
 * entries by a linear search on the name. load_sound_bank fills the bank and then makes the
 * backgrounds, flash and banners, redrawing the loading bar after each item. request_sound checks
 * the sound switch before handing over to play_named_sound, which itself ignores the switch. The
 * bank is one shared object and has to be loaded before the first request, as a name not found is
 * silently skipped.
 */
#include "shell/sound_bank.h"

#include "game/backgrounds.h"
#include "game/overlays.h"
#include "shell/loading_screen.h"
#include "shell/names.h"

namespace quorvane {
namespace {

// The bar's total. Sounds end at step 20 and the flash takes one step, so the bar ends exactly
// full when the background and banner rows add up to 15; change this with the tables.
constexpr int loading_steps = 36;

struct SoundRow {
    int step;
    const char* name;
    const char* url;
};

// Step 11 is never drawn: the bar jumps from 10 to 12.
constexpr SoundRow sound_rows[] = {
    {1, "ShipShoot", "incbin::Sounds/Sound_Laser01.ogg"},
    {2, "ShipExplode", "incbin::Sounds/Sound_Explode.ogg"},
    {3, "ShipEngine", "incbin::Sounds/Sound_Ship01.ogg"},
    {4, "ShipRespawn", "incbin::Sounds/Sound_Respawn.ogg"},
    {5, "RockExplode", "incbin::Sounds/Sound_Explode.ogg"},  // its own entry, so both explosions are heard
    {6, "YouAreDead", "incbin::Sounds/Sound_SpeakDead.ogg"},
    {7, "Warning", "incbin::Sounds/Sound_Warning.ogg"},
    {8, "NewGame", "incbin::Sounds/Sound_NewGame.ogg"},
    {9, "ExitGame", "incbin::Sounds/Sound_ExitGame.ogg"},
    {10, "Options", "incbin::Sounds/Sound_Options.ogg"},
    {12, "Credits", "incbin::Sounds/Sound_Credits.ogg"},
    {13, "HighScores", "incbin::Sounds/Sound_HighScores.ogg"},
    {14, "AlienAttack", "incbin::Sounds/Sound_AlienAttack.ogg"},
    {15, "LaserClass01", "incbin::Sounds/Sound_LaserClassOne.ogg"},
    {16, "LaserClass02", "incbin::Sounds/Sound_LaserClassTwo.ogg"},
    {17, "LaserClass03", "incbin::Sounds/Sound_LaserClassThree.ogg"},
    {18, "Newlife", "incbin::Sounds/Sound_Newlife.ogg"},
    {19, "Armageddon", "incbin::Sounds/Sound_Armageddon.ogg"},
    {20, "Intro", "incbin::Sounds/Sound_Intro.ogg"},
};

void start_from_the_beginning(SoundEntry& entry) {
    // The entry takes over the channel returned for this play, so later checks and stops reach the
    // sound now heard.
    entry.channel = kit::cue_sound(entry.sound);
    kit::set_channel_paused(entry.channel, false);
}

}  // namespace

SoundBank& sound_bank() {
    static SoundBank bank;
    return bank;
}

void add_sound(const std::string& name, const std::string& url) {
    SoundEntry entry;
    entry.name = name;
    entry.sound = kit::load_sound(url, 0);
    entry.channel = kit::alloc_channel();
    entry.volume = 1.0f;
    kit::set_channel_volume(entry.channel, entry.volume);
    sound_bank().entries.push_back(std::move(entry));
}

void play_named_sound(std::string_view name, int restart) {
    for (auto& entry : sound_bank().entries) {
        if (!same_name(entry.name, name)) continue;
        const bool playing = kit::channel_playing(entry.channel) == 1;
        if (restart == 0) {
            if (playing) {
                // Only lifts a pause, so the sound goes on from where it is.
                kit::set_channel_paused(entry.channel, false);
            } else {
                start_from_the_beginning(entry);
            }
        } else {
            // Stopped before the channel is overwritten below, since the entry keeps no other
            // handle on the earlier play.
            if (playing) kit::stop_channel(entry.channel);
            start_from_the_beginning(entry);
        }
        // The first match wins: add_sound accepts duplicate names, but a later duplicate is never
        // played from here.
        return;
    }
}

void request_sound(std::string_view name, int restart) {
    if (sound_bank().sound_enabled == 1) play_named_sound(name, restart);
}

void stop_all_sounds() {
    for (const auto& entry : sound_bank().entries) kit::stop_channel(entry.channel);
}

void clear_sound_bank() { sound_bank().entries.clear(); }

void load_sound_bank() {
    for (const auto& row : sound_rows) {
        add_sound(row.name, row.url);
        draw_loading_screen(row.step, loading_steps);
    }
    // Continues after the last sound row's step; the backgrounds, the flash and the banners share
    // this one counter.
    int step = 21;
    for (const auto& row : background_rows()) {
        create_background(row.name, row.url, row.spin, row.alpha);
        draw_loading_screen(step++, loading_steps);
    }
    create_flash("White", "Incbin::Gfx/FlashScreen.jpg", 0.5f, 4);
    draw_loading_screen(step++, loading_steps);
    for (const auto& row : banner_rows()) {
        create_banner(row.name, row.url, 708, 69, 0.9f, 4);
        draw_loading_screen(step++, loading_steps);
    }
}

}  // namespace quorvane
