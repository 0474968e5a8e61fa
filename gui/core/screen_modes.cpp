// The screen-mode requester's model: the list texts of the modes and the refresh choices.
#include "kit/graphics.h"
#include "orbel/screen_mode_requester.h"

namespace orbel {
namespace {

constexpr std::array<int, 3> full_screen_depths{16, 24, 32};
// open_graphics's refresh argument asking for no synchronisation and no rate.
constexpr int no_sync_refresh = 65536;

}  // namespace

// Depth 0 stands for a window: 800, 600, 0 gives "Screen mode 800 - 600 - Window", while depth 32
// ends in "32 Bits".
std::string screen_mode_text(const ScreenMode& mode) {
    const std::string kind = mode.depth == 0 ? "Window" : std::to_string(mode.depth) + " Bits";
    return "Screen mode " + std::to_string(mode.width) + " - " + std::to_string(mode.height) + " - " + kind;
}

// Nothing is parsed: each offered mode is turned into text and compared, so the two directions
// stay in step. The depths tried here must include every depth that screen_mode_rows lists. Text
// that matches no mode, such as a "[]" row, gives a default ScreenMode.
ScreenMode screen_mode_from_text(const std::string& text) {
    for (const auto& [width, height] : offered_resolutions) {
        for (int depth : {16, 24, 32, 0}) {
            const ScreenMode mode{width, height, depth};
            if (screen_mode_text(mode) == text) return mode;
        }
    }
    return ScreenMode{};
}

std::vector<std::string> screen_mode_rows(const ResolutionOffers& offers) {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < offered_resolutions.size(); ++i) {
        // Offers pair with resolutions by index, and only the value 1 counts as offered.
        if (offers[i] != 1) continue;
        const auto [width, height] = offered_resolutions[i];
        for (int depth : full_screen_depths)
            if (kit::mode_exists(width, height, depth, 0)) rows.push_back(screen_mode_text({width, height, depth}));
        if (kit::mode_exists(width, height, 0, 0)) rows.push_back(screen_mode_text({width, height, 0}));
        // The separator depends on the position in the table, so it is added even if none of this
        // resolution's modes exist.
        if (i + 1 < offered_resolutions.size()) rows.push_back("[]");
    }
    return rows;
}

int refresh_for_sync_choice(const std::string& choice) {
    if (choice == sync_choices[0]) return no_sync_refresh;
    if (choice == sync_choices[1]) return 60;
    if (choice == sync_choices[2]) return 75;
    return 0;
}

}  // namespace orbel
