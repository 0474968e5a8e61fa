/*
 * Turns settings text into a Settings value and back, and pushes such a value into the running
 * program. Parsing starts from the defaults and overwrites only fields whose lines are valid, so a
 * bad line costs just that setting. One table of switches drives both reading and writing, which
 * keeps the two in step. Reading or writing the file leaves the settings in force alone;
 * apply_settings is what replaces them and passes them on to sound, screen and pad.
 */
#include "shell/settings.h"

#include <charconv>

#include "kit/audio.h"
#include "kit/graphics.h"
#include "kit/input.h"
#include "kit/stream.h"
#include "shell/sound_bank.h"

namespace quorvane {
namespace {

// A switch is written as 0 or 1; the display by name, so the file reads well.
struct SwitchKey {
    std::string_view key;
    // A member pointer, so the same row can set the field when parsing and print it when
    // formatting.
    int Settings::*field;
};
constexpr SwitchKey switch_keys[] = {
    {"sound", &Settings::sound},
    {"hud_line", &Settings::show_hud_line},
    {"gamepad", &Settings::gamepad},
};
constexpr std::string_view display_full_screen = "full_screen", display_window = "window";

std::string_view trim(std::string_view text) {
    // The carriage return counts as blank because parse_settings splits at the newline alone,
    // while format_settings ends its lines with both.
    constexpr std::string_view blanks = " \t\r";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The whole value must be a number in range; "80%" or "1e2" are not.
bool parse_int(std::string_view value, int low, int high, int& out) {
    int number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // from_chars stops at the first character it cannot use, so "80%" reads 80 but ends before the
    // percent sign and is refused. out is untouched on failure, which keeps the earlier value.
    if (error != std::errc{} || end != value.data() + value.size() || number < low || number > high) return false;
    out = number;
    return true;
}

void apply_line(Settings& s, std::string_view key, std::string_view value) {
    for (const SwitchKey& k : switch_keys) {
        if (key == k.key) parse_int(value, 0, 1, s.*k.field);
    }
    if (key == "volume") parse_int(value, 0, 100, s.volume);
    if (key == "display") {
        if (value == display_full_screen) s.full_screen = 1;
        if (value == display_window) s.full_screen = 0;
    }
}

}  // namespace

Settings parse_settings(std::string_view text) {
    Settings s;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a newline has been taken whole; emptying text then ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const auto equals = line.find('=');
        // The first equals sign splits the line, so "volume=8=0" yields the value "8=0", which
        // parse_int refuses.
        if (equals != std::string_view::npos) apply_line(s, trim(line.substr(0, equals)), trim(line.substr(equals + 1)));
    }
    return s;
}

std::string format_settings(const Settings& s) {
    std::string out;
    for (const SwitchKey& k : switch_keys) out += std::string(k.key) + "=" + std::to_string(s.*k.field) + "\r\n";
    out += "volume=" + std::to_string(s.volume) + "\r\n";
    out += "display=" + std::string(s.full_screen ? display_full_screen : display_window) + "\r\n";
    return out;
}

Settings read_settings(const std::string& path) {
    const auto bytes = kit::read_file_head(path, max_settings_file_bytes);
    return bytes ? parse_settings(*bytes) : Settings{};
}

kit::SaveResult write_settings(const std::string& path, const Settings& s) { return kit::replace_file(path, format_settings(s)); }

Settings& settings() {
    static Settings s;
    return s;
}

void apply_settings(const Settings& next) {
    settings() = next;
    sound_bank().sound_enabled = next.sound;
    kit::set_master_volume(static_cast<float>(next.volume) / 100.0f);
    kit::set_full_screen(next.full_screen == 1);
    // Only switching off is done here; with the pad allowed, its pointer is left as it was.
    if (next.gamepad == 0) kit::set_pad_pointer(false);
}

}  // namespace quorvane
