// Entering the game's data folder and carrying files an earlier version left elsewhere into it.
#include "core/data_folder.h"

#include <string>

namespace kit::detail {
namespace fs = std::filesystem;

namespace {

// Copies `from` over `to` unless `to` is the same file or at least as new. The copy goes through
// a temporary file and a rename, so a failed copy leaves `to` as it was, and it keeps the
// original's time, so the next start finds the two equally new and copies nothing.
void carry_file(const fs::path& from, const fs::path& to) {
    std::error_code error;
    if (!fs::is_regular_file(from, error)) return;
    const fs::file_time_type from_time = fs::last_write_time(from, error);
    if (error) return;
    if (fs::exists(to, error) || error) {
        if (error || fs::equivalent(from, to, error) || error) return;
        const fs::file_time_type to_time = fs::last_write_time(to, error);
        if (error || to_time >= from_time) return;
    }
    fs::path temporary = to;
    temporary += ".carried";
    fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, error);
    if (!error) fs::last_write_time(temporary, from_time, error);
    if (!error) fs::rename(temporary, to, error);
    if (error) fs::remove(temporary, error);
}

}  // namespace

bool enter_folder(const fs::path& folder, std::span<const std::string_view> earlier_files) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return false;
    const fs::path previous = fs::current_path(error);
    if (!error) {
        for (const std::string_view name : earlier_files) carry_file(previous / name, folder / name);
    }
    fs::current_path(folder, error);
    return !error;
}

std::optional<fs::path> xdg_data_folder(const char* xdg_data_home, const char* home) {
    if (xdg_data_home && fs::path(xdg_data_home).is_absolute()) return fs::path(xdg_data_home) / "quorvane";
    if (home && fs::path(home).is_absolute()) return fs::path(home) / ".local/share/quorvane";
    return std::nullopt;
}

}  // namespace kit::detail
