// Opening streams by URL, reading a whole URL at once, and uploading to one.
#include <algorithm>
#include <cctype>

#include "io/asset_url.h"
#include "io/file_stream.h"
#include "io/http.h"
#include "io/memory_stream.h"
#include "io/utf8_path.h"
#include "kit/assets.h"
#include "kit/stream.h"

namespace kit {
namespace {

// Whole-content loads refuse anything larger: a corrupt or hostile file must not exhaust memory.
constexpr std::size_t load_limit = std::size_t{256} << 20;

// The rest of the URL after a scheme matched in any letter case, or nothing.
std::optional<std::string_view> after_scheme(std::string_view url, std::string_view scheme) {
    if (url.size() < scheme.size()) return std::nullopt;
    const bool matches = std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    if (!matches) return std::nullopt;
    return url.substr(scheme.size());
}

}  // namespace

namespace detail {
std::optional<std::span<const std::uint8_t>> asset_bytes(std::string_view url) {
    const auto name = after_scheme(url, "incbin::");
    if (!name) return std::nullopt;
    const auto bytes = find_asset(*name);
    // An unknown name gives a null span; a registered empty asset still opens.
    if (bytes.data() == nullptr) return std::nullopt;
    return bytes;
}
}  // namespace detail

StreamRef open_stream(const std::string& url, bool readable, bool writeable) {
    if (after_scheme(url, "incbin::")) {
        const auto bytes = detail::asset_bytes(url);
        if (!readable || writeable || !bytes) return nullptr;
        return std::make_shared<detail::MemoryStream>(*bytes);
    }
    if (const auto location = after_scheme(url, "http::")) {
        if (!readable || writeable) return nullptr;
        auto body = detail::http_get(*location);
        if (!body) return nullptr;
        return std::make_shared<detail::MemoryStream>(std::move(*body));
    }
    return detail::FileStream::open(detail::path_from_utf8(url), readable, writeable);
}

std::optional<std::vector<std::uint8_t>> load_bytes(const std::string& url) {
    const StreamRef stream = open_stream(url);
    if (!stream) return std::nullopt;
    std::vector<std::uint8_t> content;
    std::uint8_t chunk[64 * 1024];
    while (const std::size_t count = stream->read(chunk, sizeof chunk)) {
        if (content.size() + count > load_limit) return std::nullopt;
        content.insert(content.end(), chunk, chunk + count);
    }
    return content;
}

std::optional<std::vector<std::uint8_t>> post_bytes(const std::string& url, std::string_view body) {
    const auto location = after_scheme(url, "http::");
    if (!location) return std::nullopt;
    return detail::http_post(*location, body);
}

}  // namespace kit
