/// @file
/// The screen-mode requester, a start-up chooser: on a small screen of its own it lists the display
/// modes the machine really offers for up to five resolutions, lets the user pick one and a refresh
/// synchronisation, and reopens the screen in the chosen mode.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace orbel {

/// A screen mode as the requester lists it.
struct ScreenMode {
    /// @{
    /// Size in pixels.
    int width = 640, height = 480;
    /// @}
    int depth = 16;  ///< 16, 24 or 32 bits full screen, 0 a window
    /// Equal in every field.
    bool operator==(const ScreenMode&) const = default;
};

/// The resolutions offered, in list order: 640 x 480, 800 x 600, 1024 x 768, 1280 x 1024, 1600 x 1200.
inline constexpr std::array<std::array<int, 2>, 5> offered_resolutions{
    {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}}};
using ResolutionOffers = std::array<int, 5>;  ///< 1: offer the resolution of the same place

/// "Screen mode 1024 - 768 - 16 Bits", "Screen mode 1024 - 768 - Window".
std::string screen_mode_text(const ScreenMode& mode);
/// The mode a list text names; any other text gives 640 x 480 in 16 bits.
ScreenMode screen_mode_from_text(const std::string& text);
/// The mode list's rows: per offered resolution the modes that exist (16, 24, 32 bits, then the
/// window) and, except after the last resolution, a separator row "[]".
std::vector<std::string> screen_mode_rows(const ResolutionOffers& offers);
/// The row chosen when the requester opens.
inline const std::string default_screen_mode_text = "Screen mode 800 - 600 - 32 Bits";

/// The synchronisation choices, and the refresh argument of open_graphics each one gives.
inline const std::array<std::string, 3> sync_choices{"No synchronization", "Monitor frequency 60 Hz",
                                                     "Monitor frequency 75 Hz"};
/// The refresh argument for a synchronisation choice; 0 for an unknown text.
int refresh_for_sync_choice(const std::string& choice);

/// What screen_mode_requester returns.
namespace mode_choice {
/// @{
/// "Open" was clicked; "Cancel" was clicked.
inline constexpr int open = 2, cancel = 3;
/// @}
}

/// Returns 2 for "Open", 3 for "Cancel" (also for Esc, or the system asking the program to close).
/// Either way the screen is then open in the chosen mode and
/// the toolkit is stopped: the caller starts it again (gui_start keeps the application's hooks)
/// and rebuilds its windows. A toolkit already running when it is called is stopped first.
/// `desktop_picture` "" shows none.
int screen_mode_requester(const std::string& title, const std::string& desktop_picture,
                          const ResolutionOffers& offers);

}  // namespace orbel
