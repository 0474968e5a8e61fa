// The player's settings, kept in "quorvane.cfg" beside the score file as plain key=value lines.
// A missing or damaged file gives the defaults, which play exactly as the game always has.
#pragma once

#include <string>
#include <string_view>

#include "kit/stream.h"

namespace quorvane {

struct Settings {
    int sound = 1;          // the game's sounds are requested at all
    int volume = 100;       // master volume of the mixer, 0-100
    int full_screen = 1;    // 0: a window
    int show_hud_line = 1;  // the HUD's memory and frame-rate line
    int gamepad = 1;        // a connected pad steers, fires and drives the menus

    bool operator==(const Settings&) const = default;
};

inline constexpr const char* settings_file_name = "quorvane.cfg";
// Enough for every key many times over; a longer file is read only this far.
inline constexpr std::size_t max_settings_file_bytes = 64 * 1024;

// Each line whose key is known and whose value is valid sets that setting; every other line is
// ignored, leaving the default (or an earlier line's value) in place.
Settings parse_settings(std::string_view text);
std::string format_settings(const Settings& settings);
// The defaults when the file is missing or unreadable.
Settings read_settings(const std::string& path);
// Replaces the file (kit::replace_file); the result says why when it could not be saved.
kit::SaveResult write_settings(const std::string& path, const Settings& settings);

// The settings in force.
Settings& settings();
// Puts the settings in force: sound switch, master volume, full screen or window (when the screen
// is open), and the pad.
void apply_settings(const Settings& next);

}  // namespace quorvane
