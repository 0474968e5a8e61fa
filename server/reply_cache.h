#pragma once
// Replies computed from the database, each stamped with the database's data version it was
// computed at. A reply is served as current only for that exact version, so any change (this
// server's writes, another server's on a shared database, an operator's removal) makes it stale
// at once; a stale reply is still there for when the database cannot be asked.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace scored {

class ReplyCache {
public:
    // The reply under `key` computed at `version`.
    std::optional<std::string> find(const std::string& key, int64_t version);
    // The newest reply under `key`, whatever its version.
    std::optional<std::string> find_any(const std::string& key);
    // Keeps the reply unless a newer one is there.
    void store(const std::string& key, int64_t version, std::string reply);

    int64_t hits() const { return hits_; }
    int64_t misses() const { return misses_; }

private:
    struct Entry {
        int64_t version;
        std::string reply;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> replies_;
    std::atomic<int64_t> hits_ = 0, misses_ = 0;
};

}  // namespace scored
