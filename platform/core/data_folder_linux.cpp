// The user's data folder on Linux: $XDG_DATA_HOME/quorvane (by default ~/.local/share/quorvane).
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "core/data_folder.h"
#include "kit/system.h"

namespace kit {

bool enter_user_data_folder(std::span<const std::string_view> earlier_files) {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {  // a service or a bare environment: the account's home folder
        const passwd* account = getpwuid(getuid());
        home = account ? account->pw_dir : nullptr;
    }
    const auto folder = detail::xdg_data_folder(std::getenv("XDG_DATA_HOME"), home);
    return folder && detail::enter_folder(*folder, earlier_files);
}

}  // namespace kit
