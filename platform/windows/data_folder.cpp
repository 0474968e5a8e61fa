// The user's data folder on Windows: %APPDATA%\Quorvane, where the game keeps its score file.
#include "windows/data_folder.h"

#include <windows.h>
#include <shlobj.h>

#include "core/data_folder.h"
#include "kit/system.h"

namespace kit {
namespace detail {

bool enter_data_folder(const std::filesystem::path& base, std::span<const std::string_view> earlier_files) {
    return enter_folder(base / L"Quorvane", earlier_files);
}

}  // namespace detail

bool enter_user_data_folder(std::span<const std::string_view> earlier_files) {
    wchar_t* roaming = nullptr;
    const bool found = SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &roaming));
    const std::filesystem::path app_data = found ? roaming : L"";
    CoTaskMemFree(roaming);
    return found && detail::enter_data_folder(app_data, earlier_files);
}

}  // namespace kit
