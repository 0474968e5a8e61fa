// Entering the game's data folder, shared by the Linux and Windows sides.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace kit::detail {

// Makes `folder` if missing and makes it the working directory. Before that, each file named in
// `earlier_files` that the old working directory holds is copied into the folder when the folder
// has no such file or an older one: files an earlier version kept beside the program are still
// found. The old files stay where they are. False (the working directory unchanged) when the
// folder cannot be made or entered.
bool enter_folder(const std::filesystem::path& folder, std::span<const std::string_view> earlier_files);

// The Linux data folder: $XDG_DATA_HOME/quorvane, or <home>/.local/share/quorvane when
// XDG_DATA_HOME is unset, empty or relative (the base directory rules ignore a relative one).
// Nothing when neither gives an absolute folder. Either argument may be null.
std::optional<std::filesystem::path> xdg_data_folder(const char* xdg_data_home, const char* home);

}  // namespace kit::detail
