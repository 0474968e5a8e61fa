// The kind of a Windows drive from its GetDriveTypeW type.
#pragma once

#include <optional>

#include "kit/system.h"

namespace kit::detail {

// No kind for types 0 (unknown) and 1 (no such root): those drives are not offered.
std::optional<DriveKind> drive_kind(unsigned int drive_type);

}  // namespace kit::detail
