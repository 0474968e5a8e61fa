// The user's data folder on Windows: %APPDATA%\Quorvane, where the game keeps its score file.
#include "windows/data_folder.h"

#include <windows.h>
#include <shlobj.h>

#include "kit/system.h"

namespace kit {
namespace detail {

bool enter_data_folder(const std::filesystem::path& base) {
    std::error_code error;
    const std::filesystem::path folder = base / L"Quorvane";
    std::filesystem::create_directories(folder, error);
    if (error) return false;
    std::filesystem::current_path(folder, error);
    return !error;
}

}  // namespace detail

bool enter_user_data_folder() {
    wchar_t* roaming = nullptr;
    const bool found = SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &roaming));
    const std::filesystem::path app_data = found ? roaming : L"";
    CoTaskMemFree(roaming);
    return found && detail::enter_data_folder(app_data);
}

}  // namespace kit
