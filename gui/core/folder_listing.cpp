// What the file requesters list: a folder's sub-folders and files, the filter and the icons.
#include <algorithm>
#include <array>
#include <utility>

#include "core/requester_paths.h"
#include "kit/stream.h"
#include "kit/system.h"
#include "orbel/file_requester.h"
#include "orbel/skin.h"
#include "orbel/text_helpers.h"

namespace orbel {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The last four characters in upper case (ASCII letters only, so UTF-8 stays intact).
std::string upper_extension(std::string_view name) {
    std::string tail(name.substr(name.size() < 4 ? 0 : name.size() - 4));
    std::ranges::transform(tail, tail.begin(), upper);
    return tail;
}

// By name without regard to letter case, bytes compared unsigned so UTF-8 sorts after ASCII;
// names equal so are ordered by their bytes.
bool name_before(const std::string& a, const std::string& b) {
    const auto by_upper = [](char x, char y) {
        return static_cast<unsigned char>(upper(x)) < static_cast<unsigned char>(upper(y));
    };
    if (std::ranges::lexicographical_compare(a, b, by_upper)) return true;
    if (std::ranges::lexicographical_compare(b, a, by_upper)) return false;
    return a < b;
}

struct IconGroup {
    std::string_view stem;
    std::array<std::string_view, 16> extensions;
};
constexpr std::array<IconGroup, 6> icon_groups{{
    {"Icon_Picture", {".BMP", ".JPG", ".PNG", ".TGA", ".TIF", ".GIF", ".EPS", ".PSD", ".IFF", ".PCT", ".RAW",
                      ".PCX", ".PXR", ".WMF", ".AVI", ".MPG"}},
    {"Icon_Web", {".HTM", ".PHP"}},
    {"Icon_Sound", {".MP3", ".WAV", ".OGG"}},
    {"Icon_Archive", {".RAR", ".ZIP", ".ISO", ".TAR", ".ACE", ".LHA"}},
    {"Icon_Document", {".TXT", ".INI", ".DOC", ".RTF", ".NFO", ".CFG", ".LOG"}},
    {"Icon_Program", {".EXE", ".DLL", ".SYS", ".COM"}},
}};

// Shown on some Windows drives; never a place to browse.
constexpr std::string_view system_folder = "System Volume Information";

}  // namespace

RequesterMemory& requester_memory() {
    static RequesterMemory memory{kit::program_dir(), std::string(every_file)};
    return memory;
}

bool filter_matches(std::string_view filter, std::string_view file_name) {
    if (filter.empty() || filter == every_file) return true;
    return equal_ignoring_case(filter, upper_extension(file_name));
}

std::string file_icon(std::string_view file_name) {
    const std::string extension = upper_extension(file_name);
    for (const IconGroup& group : icon_groups)
        if (std::ranges::find(group.extensions, extension) != group.extensions.end()) return skin_picture(group.stem);
    return skin_picture("Icon_Default");
}

std::string folder_icon() { return skin_picture("Icon_Folder"); }

std::optional<std::vector<FolderEntry>> folder_entries(const std::string& folder, std::string_view filter,
                                                       bool folders_only) {
    const kit::DirRef listing = kit::read_dir(folder);
    if (!listing) return std::nullopt;
    // ".." is the way back up, offered even where the folder's entries cannot be looked at (a
    // folder that may be read but not entered): its name alone leads up.
    std::vector<std::string> folders{".."}, files;
    for (std::string name = kit::next_file(listing); !name.empty(); name = kit::next_file(listing)) {
        if (name == "." || name == "..") continue;
        // file_type follows links; one that leads nowhere or round in a loop is neither kind.
        const int type = kit::file_type(join_path(folder, name));
        if (type == kit::file_directory && !equal_ignoring_case(name, system_folder)) {
            folders.push_back(std::move(name));
        } else if (type == kit::file_regular && !folders_only && filter_matches(filter, name)) {
            files.push_back(std::move(name));
        }
    }
    kit::close_dir(listing);

    std::sort(folders.begin() + 1, folders.end(), name_before);  // ".." stays at the top
    std::ranges::sort(files, name_before);
    std::vector<FolderEntry> entries;
    entries.reserve(folders.size() + files.size());
    for (std::string& name : folders) entries.push_back({std::move(name), true});
    for (std::string& name : files) entries.push_back({std::move(name), false});
    return entries;
}

}  // namespace orbel
