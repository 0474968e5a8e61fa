// The registry behind "incbin::" URLs and the table of files embedded by the build.
#include <map>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "kit/assets.h"

namespace kit {
namespace {

using Registry = std::map<std::string, std::span<const std::uint8_t>, std::less<>>;

// Function-local statics: registration may happen during static initialisation of other files.
Registry& registry() {
    static Registry assets;
    return assets;
}

// Pictures may be decoded on worker threads (preload_image) while the program registers more.
std::shared_mutex& registry_lock() {
    static std::shared_mutex lock;
    return lock;
}

std::vector<EmbeddedFile>& embedded_table() {
    static std::vector<EmbeddedFile> files;
    return files;
}

}  // namespace

namespace detail {
// Called at start-up by each table that embed_assets() generates.
void add_embedded_files(std::span<const EmbeddedFile> files) {
    embedded_table().insert(embedded_table().end(), files.begin(), files.end());
}
}  // namespace detail

void register_asset(const std::string& name, const void* bytes, std::size_t length) {
    const std::unique_lock writing(registry_lock());
    registry()[name] = {static_cast<const std::uint8_t*>(bytes), length};
}

std::span<const std::uint8_t> find_asset(std::string_view name) {
    const std::shared_lock reading(registry_lock());
    const auto found = registry().find(name);
    return found == registry().end() ? std::span<const std::uint8_t>{} : found->second;
}

std::span<const EmbeddedFile> embedded_files() { return embedded_table(); }

void register_embedded_assets() {
    for (const EmbeddedFile& file : embedded_files())
        register_asset(std::string(file.name), file.bytes.data(), file.bytes.size());
}

}  // namespace kit
