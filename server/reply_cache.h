#pragma once
// Replies computed from the database, each stamped with the database's data version it was
// computed at. A reply is served as current only for that exact version, so any change (this
// server's writes, another server's on a shared database, an operator's removal) makes it stale
// at once; a stale reply is still there for when the database cannot be asked.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace scored {

// A reply's body and its entity tag, hashed once when it is made rather than at every answer.
struct CachedReply {
    explicit CachedReply(std::string text);
    std::string body;
    std::string tag;
};

class ReplyCache {
public:
    using Reply = std::shared_ptr<const CachedReply>;
    // The reply under `key` computed at `version`, or null.
    Reply find(const std::string& key, int64_t version);
    // The newest reply under `key`, whatever its version, or null.
    Reply find_any(const std::string& key);
    // Keeps the reply unless a newer one is there.
    void store(const std::string& key, int64_t version, Reply reply);

    int64_t hits() const { return hits_; }
    int64_t misses() const { return misses_; }

private:
    struct Entry {
        int64_t version;
        Reply reply;
    };
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> replies_;
    std::atomic<int64_t> hits_ = 0, misses_ = 0;
};

}  // namespace scored
