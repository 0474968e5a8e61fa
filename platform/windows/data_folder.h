// The game's data folder under a user folder such as the roaming application data.
#pragma once

#include <filesystem>

namespace kit::detail {

// Makes base/Quorvane if missing and makes it the working directory; false (the working
// directory unchanged) when it cannot be made or entered.
bool enter_data_folder(const std::filesystem::path& base);

}  // namespace kit::detail
