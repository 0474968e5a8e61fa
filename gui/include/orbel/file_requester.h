/// @file
/// The file and path requesters: modal windows that browse the file system (a drive or root
/// chooser, a list of folders and files with icons by file type, a name field and, for files, a
/// file-type filter) and return the chosen path, or "" when cancelled ("Cancel", Esc, or the system
/// asking the program to close). Both start in `last_dir` and leave it, and the process's working
/// directory, where the user ended.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbel {

class ComboBox;
class ListBox;

/// What the requesters remember between calls.
struct RequesterMemory {
    std::string last_dir;            ///< where both requesters start; ends in "/"
    std::string last_filter = ".*";  ///< the file requester's filter at its last close
};
/// Starts with `last_dir` at the folder that holds the program.
RequesterMemory& requester_memory();

/// A filter is ".*" (every file) or an extension such as ".PNG", which matches a file whose last
/// four characters equal it in any letter case. An empty filter passes every file too.
inline constexpr std::string_view every_file = ".*";
/// Whether the file passes the filter.
bool filter_matches(std::string_view filter, std::string_view file_name);
/// The skin icon of a file by its extension (the last four characters, any letter case).
std::string file_icon(std::string_view file_name);
/// The skin icon of a folder.
std::string folder_icon();

/// One entry of a folder listing.
struct FolderEntry {
    std::string name;  ///< the name alone, without the folder
    bool is_folder = false;  ///< a folder (or a link to one)
};
/// The folders of `folder` (".." first, then by name), then, unless `folders_only`, its files that
/// pass the filter (by name). Links are followed; a link that leads nowhere or round in a loop is
/// left out. Nothing when the folder cannot be read.
std::optional<std::vector<FolderEntry>> folder_entries(const std::string& folder, std::string_view filter,
                                                       bool folders_only);

/// Makes `folder` the working directory and refills the list with its entries: the folders, a
/// separator row and the files (no separator and no files when `folders_only`). A folder that
/// cannot be read shows only "..", the way back up. Returns the entries listed.
std::vector<FolderEntry> list_directory(const std::string& folder, ListBox& list, std::string_view filter,
                                       bool folders_only);
/// Appends the drives or roots of the system (kit::drive_roots) with icons by their kind.
void list_drives(ComboBox& combo);
/// Appends the "|"-separated entries (an entry may be empty) and chooses `chosen`.
void fill_combo(ComboBox& combo, std::string_view entries, const std::string& chosen);

/// `start` "" starts in `last_dir`; `filters` are "|"-separated, `initial_filter` one of them.
/// Returns the chosen file's full path, or "".
std::string file_requester(const std::string& title, const std::string& start, std::string_view filters,
                           const std::string& initial_filter, int save);
/// Returns the chosen folder's path ending in "/", or "".
std::string path_requester(const std::string& title, const std::string& start);

}  // namespace orbel
