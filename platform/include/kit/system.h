/// @file
/// Start and end of the platform layer, and what it tells about the system.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

/// Starts the platform layer with the real backend (window, audio device, real clock).
void init_platform();
/// Closes the screen and the audio device.
void shutdown_platform();
bool is_headless();  ///< the headless backend is in use (tests, benchmarks)
/// The system the program was built for: "linux" or "windows".
std::string_view system_name();

/// Makes the user's data folder the working directory, made if missing: $XDG_DATA_HOME/quorvane
/// on Linux (by default ~/.local/share/quorvane), `%APPDATA%\Quorvane` on Windows. Each file named
/// in `earlier_files` that the old working directory holds (left there by an earlier version) is
/// copied into the folder first, unless the folder holds the same file or a newer one; the old file
/// stays. False when the folder cannot be made or entered (the working directory unchanged).
bool enter_user_data_folder(std::span<const std::string_view> earlier_files = {});

std::size_t memory_in_use();  ///< bytes the process holds (its resident set)
/// The folder that holds the running program, with "/" separators and a trailing "/"; "" when the
/// system does not tell.
std::string program_dir();

/// The clipboard's text (UTF-8), or "" when it holds none or cannot be read.
std::string clipboard_text();
/// Puts the UTF-8 text on the clipboard.
void set_clipboard_text(const std::string& utf8);

/// Quick last work (saving a file, no drawing) for when the display server goes away under the
/// program: the process then ends at once with exit code 1.
void set_display_lost_action(std::function<void()> action);

/// A place the file requesters offer as a starting point: a drive root on Windows, "/", the
/// home folder and mounted media on Linux.
enum class DriveKind { removable, fixed, remote, cdrom, ramdisk, other };
/// A starting point of the file requesters.
struct DriveRoot {
    std::string path;  ///< with "/" separators and a trailing "/"
    DriveKind kind;  ///< what kind of place it is
};
/// The places this system offers.
std::vector<DriveRoot> drive_roots();

/// Shows a message in a system message box when a display exists, else on stderr.
void show_system_message(const std::string& title, const std::string& text);

}  // namespace kit
