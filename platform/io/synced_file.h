// Writing a file through to the disk and renaming it durably: the system's side of replace_file
// (synced_file_posix.cpp, and windows/synced_file.cpp).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kit::detail {

// Creates or truncates the file and writes the bytes, every write checked, then syncs and closes
// it. Empty when all of it is on the disk, else the failed step and the system's reason; a file
// it created and could not fill is removed again.
std::string write_synced_file(const std::filesystem::path& path, std::string_view bytes);
// Renames `from` over `to` (replacing it at once) and syncs the folder's entries, so the rename
// survives a power cut. Empty on success, else the failed step and the reason.
std::string rename_synced(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace kit::detail
