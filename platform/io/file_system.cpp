// File-system queries: file kinds, directory listings and the working directory.
#include <filesystem>

#include "io/utf8_path.h"
#include "kit/stream.h"

namespace kit {

// The names are read when the listing opens; next_file hands them out one by one.
struct DirListing {
    std::vector<std::string> names;
    std::size_t next = 0;
};

namespace fs = std::filesystem;

// The error code only keeps status from throwing: a missing or unreachable path ends as file_none,
// as do devices, sockets and other special files.
int file_type(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(detail::path_from_utf8(path), error);
    if (fs::is_directory(status)) return file_directory;
    if (fs::is_regular_file(status)) return file_regular;
    return file_none;
}

DirRef read_dir(const std::string& path) {
    std::error_code error;
    fs::directory_iterator entries(detail::path_from_utf8(path), error);
    if (error) return nullptr;
    // The iterator skips "." and "..", which callers expect to see.
    auto listing = std::make_shared<DirListing>(DirListing{{".", ".."}});
    // An error part way ends the loop, and the names gathered so far are still returned.
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        listing->names.push_back(detail::utf8_from_path(entries->path().filename()));
    }
    return listing;
}

std::string next_file(const DirRef& dir) {
    if (!dir || dir->next >= dir->names.size()) return "";
    return dir->names[dir->next++];
}

// Resets the shared listing itself, so each holder of the reference gets "" from next_file
// afterwards.
void close_dir(const DirRef& dir) {
    if (dir) *dir = {};
}

std::string current_dir() {
    std::error_code error;
    const fs::path path = fs::current_path(error);
    return error ? "" : detail::utf8_from_path(path);
}

bool change_dir(const std::string& path) {
    std::error_code error;
    fs::current_path(detail::path_from_utf8(path), error);
    return !error;
}

// An empty folder becomes "/", the root, not a relative path.
std::string with_slash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// The steps are resolved on the text alone, without touching the disk, so the path need not exist
// and links are not followed. With base "/data/maps" and path "../a.txt", the joined
// "/data/maps/../a.txt" becomes "/data/a.txt".
std::string resolve_path(const std::string& base_folder, const std::string& path) {
    const fs::path given = detail::path_from_utf8(path);
    const fs::path whole = given.is_absolute() ? given : detail::path_from_utf8(base_folder) / given;
    return detail::utf8_from_path(whole.lexically_normal());
}

}  // namespace kit
