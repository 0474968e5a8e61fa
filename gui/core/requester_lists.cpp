// Filling the file requesters' list and combo boxes.
#include "core/requester_lists.h"
#include "core/requester_paths.h"
#include "kit/stream.h"
#include "kit/system.h"
#include "orbel/combo_box.h"
#include "orbel/file_requester.h"
#include "orbel/list_box.h"
#include "orbel/skin.h"

namespace orbel {
namespace {

std::string drive_icon(kit::DriveKind kind) {
    switch (kind) {
    case kit::DriveKind::removable: return skin_picture("Icon_Floppy");
    case kit::DriveKind::remote: return skin_picture("Icon_Network");
    case kit::DriveKind::cdrom: return skin_picture("Icon_Cdrom");
    case kit::DriveKind::ramdisk: return skin_picture("Icon_Ramdrive");
    case kit::DriveKind::fixed:
    case kit::DriveKind::other: break;
    }
    return skin_picture("Icon_Drive");
}

// This row stands only in the list box, not in the entries handed back to the caller.
const std::string separator_row = "[]";

}  // namespace

std::vector<FolderEntry> list_directory(const std::string& folder, ListBox& list, std::string_view filter,
                                       bool folders_only) {
    kit::change_dir(folder);
    return fill_folder_list(folder, list, filter, folders_only);
}

// Returns the entries without the separator, so rows below it sit one higher than their entry.
// With "..", "src" and "a.txt", the file is entry 2 but row 3.
std::vector<FolderEntry> fill_folder_list(const std::string& folder, ListBox& list, std::string_view filter,
                                          bool folders_only) {
    list.clear();
    const auto read = folder_entries(folder, filter, folders_only);
    // A folder that can't be read still offers "..", which entry_path resolves by name, so the
    // user can go back up.
    const std::vector<FolderEntry> entries = read ? *read : std::vector<FolderEntry>{{"..", true}};
    // Starting as already separated keeps the separator out of folder-only lists and out of the
    // lone ".." row.
    bool separated = folders_only || !read;
    for (const FolderEntry& entry : entries) {
        // The separator goes in once, before the first file, which relies on the entries arriving
        // with folders first.
        if (!entry.is_folder && !separated) {
            list.add_item(separator_row, "");
            separated = true;
        }
        list.add_item(entry.name, entry.is_folder ? folder_icon() : file_icon(entry.name));
    }
    // A readable folder without files still ends in the separator.
    if (!separated) list.add_item(separator_row, "");
    return entries;
}

void list_drives(ComboBox& combo) {
    for (const kit::DriveRoot& root : kit::drive_roots()) combo.add_item(root.path, drive_icon(root.kind));
}

void fill_combo(ComboBox& combo, std::string_view entries, const std::string& chosen) {
    std::string rest(entries);
    // A closing bar lets the loop end every item at a bar: "A|B" becomes "A|B|" and gives A and B.
    // Empty input becomes "|" and adds one empty item.
    if (rest.empty() || rest.back() != '|') rest += '|';
    for (std::size_t start = 0, end; (end = rest.find('|', start)) != std::string::npos; start = end + 1)
        combo.add_item(rest.substr(start, end - start), "");
    combo.select_text(chosen, 1);
}

}  // namespace orbel
