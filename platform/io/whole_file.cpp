#include <filesystem>
#include <system_error>

#include "kit/stream.h"

namespace kit {

std::optional<std::string> read_file_head(const std::string& path, std::size_t max_bytes) {
    if (file_type(path) != file_regular) return std::nullopt;
    const auto stream = open_stream(path, true, false);
    if (!stream) return std::nullopt;
    std::string bytes(max_bytes, '\0');
    bytes.resize(read_bytes(stream, bytes.data(), bytes.size()));
    close_stream(stream);
    return bytes;
}

bool replace_file(const std::string& path, std::string_view bytes) {
    const std::string temporary = path + ".new";
    const auto stream = open_stream(temporary, false, true);
    if (!stream) return false;
    const bool written = write_bytes(stream, bytes.data(), bytes.size()) == bytes.size();
    close_stream(stream);
    std::error_code error;
    if (written) std::filesystem::rename(temporary, path, error);
    if (!written || error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

}  // namespace kit
