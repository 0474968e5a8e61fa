// The Linux drive list: the root, the user's home folder and the mounted media.
#include <mntent.h>
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "io/mount_table.h"
#include "kit/stream.h"
#include "kit/system.h"

namespace kit {
namespace detail {
namespace {

// The path must be longer than the folder, so a mount on "/media/" itself does not count while
// "/media/usb" does.
bool under(std::string_view path, std::string_view folder) {
    return path.size() > folder.size() && path.starts_with(folder);
}

bool is_media_mount(std::string_view dir) {
    return under(dir, "/media/") || under(dir, "/run/media/") || under(dir, "/mnt/");
}

// The file system type is tried before the device name: a disc mounted from /dev/sr0 as iso9660 is
// a cdrom, though its device would also match the removable test below.
DriveKind kind_of(std::string_view fs_type, std::string_view device) {
    static constexpr std::array<std::string_view, 2> discs{"iso9660", "udf"};
    static constexpr std::array<std::string_view, 7> shares{"nfs", "nfs4", "cifs", "smb3", "smbfs",
                                                           "fuse.sshfs", "9p"};
    for (std::string_view t : discs)
        if (fs_type == t) return DriveKind::cdrom;
    for (std::string_view t : shares)
        if (fs_type == t) return DriveKind::remote;
    if (fs_type == "tmpfs" || fs_type == "ramfs") return DriveKind::ramdisk;
    if (device.starts_with("/dev/")) return DriveKind::removable;
    return DriveKind::other;
}

// HOME wins when it is set and not empty, then the user database. With neither, the empty result
// becomes "/" in with_slash, which drive_roots leaves out because the root is already listed.
std::string home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) return user->pw_dir;
    return {};
}

}  // namespace

// A table that cannot be opened gives an empty list, so drive_roots still offers the root and
// home.
std::vector<DriveRoot> media_roots(const std::string& mount_table) {
    std::vector<DriveRoot> roots;
    const std::unique_ptr<FILE, int (*)(FILE*)> table(setmntent(mount_table.c_str(), "r"), endmntent);
    if (!table) return roots;
    mntent entry{};
    // The strings in entry point into this buffer and the next getmntent_r call overwrites them,
    // so whatever is kept must be copied within the loop, as with_slash does by taking a
    // std::string.
    std::array<char, 4096> buffer{};
    // getmntent_r undoes the table's octal escapes, so names with spaces come out whole.
    while (getmntent_r(table.get(), &entry, buffer.data(), static_cast<int>(buffer.size()))) {
        if (!is_media_mount(entry.mnt_dir)) continue;
        roots.push_back({with_slash(entry.mnt_dir), kind_of(entry.mnt_type, entry.mnt_fsname)});
    }
    return roots;
}

}  // namespace detail

std::vector<DriveRoot> drive_roots() {
    std::vector<DriveRoot> roots{{"/", DriveKind::fixed}};
    if (const std::string home = with_slash(detail::home_folder()); home != "/")
        roots.push_back({home, DriveKind::fixed});
    for (DriveRoot& media : detail::media_roots("/proc/self/mounts")) roots.push_back(std::move(media));
    return roots;
}

}  // namespace kit
