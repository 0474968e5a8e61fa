// Reading the system's table of mounted file systems for the Linux drive list.
#pragma once

#include <string>
#include <vector>

#include "kit/system.h"

namespace kit::detail {

// The removable media, network shares and other mounts that a user browses to, from a mount table
// in the format of /proc/self/mounts: file systems mounted under /media, /run/media or /mnt. Paths
// end in "/"; an unreadable table gives none.
std::vector<DriveRoot> media_roots(const std::string& mount_table);

}  // namespace kit::detail
