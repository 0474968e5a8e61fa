// The Windows drive list: every lettered drive root the system knows, with its kind.
#include <windows.h>

#include "kit/system.h"
#include "windows/drive_kind.h"

namespace kit {
namespace detail {

std::optional<DriveKind> drive_kind(unsigned int drive_type) {
    switch (drive_type) {
        case DRIVE_UNKNOWN:
        case DRIVE_NO_ROOT_DIR: return std::nullopt;
        case DRIVE_REMOVABLE: return DriveKind::removable;
        case DRIVE_FIXED: return DriveKind::fixed;
        case DRIVE_REMOTE: return DriveKind::remote;
        case DRIVE_CDROM: return DriveKind::cdrom;
        case DRIVE_RAMDISK: return DriveKind::ramdisk;
        // A type this list does not name still gives a kind, so the drive is offered rather than
        // dropped.
        default: return DriveKind::other;
    }
}

}  // namespace detail

std::vector<DriveRoot> drive_roots() {
    std::vector<DriveRoot> roots;
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        const wchar_t root[] = {letter, L':', L'\\', L'\0'};
        // For a letter without a drive GetDriveTypeW gives DRIVE_NO_ROOT_DIR, which becomes no
        // kind here, so the letter is left out.
        if (const auto kind = detail::drive_kind(GetDriveTypeW(root))) {
            // The root is handed out with a forward slash, as "C:/", unlike the one the system was
            // asked about.
            roots.push_back({{static_cast<char>(letter), ':', '/'}, *kind});
        }
    }
    return roots;
}

}  // namespace kit
