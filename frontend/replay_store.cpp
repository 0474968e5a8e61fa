/*
 * Stores, reads and prunes replay files under a name built from an entry's score and level. No
 * index is kept, so file_name is the one link between an entry and its file.
 */
#include "frontend/replay_store.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "kit/stream.h"
#include "replay/replay_file.h"

namespace quorvane {
namespace {

constexpr const char* extension = ".qrp";

std::string file_name(const ScoreEntry& entry) {
    return std::to_string(entry.score) + "-" + std::to_string(entry.level) + extension;
}

}  // namespace

std::string replay_path(const ScoreEntry& entry) { return std::string(replay_folder) + "/" + file_name(entry); }

kit::SaveResult store_replay(const ScoreEntry& entry, const std::string& bytes) {
    std::error_code error;
    // The error code overload does not throw when the folder cannot be made; the caller learns the
    // outcome from replace_file.
    std::filesystem::create_directories(replay_folder, error);
    return kit::replace_file(replay_path(entry), bytes);
}

std::optional<std::string> stored_replay(const ScoreEntry& entry) {
    return kit::read_file_head(replay_path(entry), max_replay_bytes);
}

void prune_replays(const std::vector<ScoreEntry>& entries) {
    std::error_code error;
    // When the folder cannot be opened, the iterator equals the end and nothing is removed.
    for (const auto& file : std::filesystem::directory_iterator(replay_folder, error)) {
        const std::string name = file.path().filename().string();
        // Files with another extension are left alone.
        if (!name.ends_with(extension)) continue;
        const bool kept = std::any_of(entries.begin(), entries.end(), [&](const ScoreEntry& e) { return file_name(e) == name; });
        if (!kept) std::filesystem::remove(file.path(), error);
    }
}

}  // namespace quorvane
