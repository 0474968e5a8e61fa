// The settings reader on any text: every value it takes is in range, and the settings written
// back read as the same settings.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const quorvane::Settings settings = quorvane::parse_settings(text);

    for (int is_switch : {settings.sound, settings.full_screen, settings.show_hud_line, settings.gamepad})
        FUZZ_CHECK(is_switch == 0 || is_switch == 1);
    FUZZ_CHECK(settings.volume >= 0 && settings.volume <= 100);
    FUZZ_CHECK(quorvane::parse_settings(quorvane::format_settings(settings)) == settings);
    return 0;
}
