// The game's data folder under a user folder such as the roaming application data.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

namespace kit::detail {

// Makes base/Quorvane if missing and makes it the working directory, carrying `earlier_files`
// over from the old one as enter_folder does; false (the working directory unchanged) when it
// cannot be made or entered.
bool enter_data_folder(const std::filesystem::path& base, std::span<const std::string_view> earlier_files = {});

}  // namespace kit::detail
