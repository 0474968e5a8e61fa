/*
 * Reads the start of a regular file, and replaces a file by way of a ".new" file beside it. The
 * target's name is touched only by the rename, after the new bytes are synced, so a failed write
 * leaves the old content in place.
 */
#include <filesystem>
#include <system_error>

#include "io/synced_file.h"
#include "io/utf8_path.h"
#include "kit/stream.h"

namespace kit {

std::optional<std::string> read_file_head(const std::string& path, std::size_t max_bytes) {
    if (file_type(path) != file_regular) return std::nullopt;
    const auto stream = open_stream(path, true, false);
    if (!stream) return std::nullopt;
    std::string bytes(max_bytes, '\0');
    // Cut to the count really read, so a shorter file leaves no padding zeros.
    bytes.resize(read_bytes(stream, bytes.data(), bytes.size()));
    close_stream(stream);
    return bytes;
}

// A failure can also mean the new content is in place but its folder could not be synced.
SaveResult replace_file(const std::string& path, std::string_view bytes) {
    const std::filesystem::path target = detail::path_from_utf8(path);
    const std::filesystem::path temporary = detail::path_from_utf8(path + ".new");
    if (std::string error = detail::write_synced_file(temporary, bytes); !error.empty()) return {false, std::move(error)};
    if (std::string error = detail::rename_synced(temporary, target); !error.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);  // already gone when only the folder's sync failed
        return {false, std::move(error)};
    }
    return {true, {}};
}

}  // namespace kit
