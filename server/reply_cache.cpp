/*
 * Keeps one shared, immutable reply per key with the data version it was computed at, under one
 * mutex; a reply already handed out outlives its entry.
 */
#include "reply_cache.h"

#include "replay_downloads.h"

namespace scored {
namespace {
// Distinct list names are chosen by clients: keep the cache from growing without bound.
constexpr size_t max_cached_replies = 1024;
}  // namespace

CachedReply::CachedReply(std::string text) : body(std::move(text)), tag(entity_tag(body)) {}

ReplyCache::Reply ReplyCache::find(const std::string& key, int64_t version) {
    std::lock_guard lock(mutex_);
    const auto it = replies_.find(key);
    if (it == replies_.end() || it->second.version != version) {
        ++misses_;
        return nullptr;
    }
    ++hits_;
    return it->second.reply;
}

ReplyCache::Reply ReplyCache::find_any(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto it = replies_.find(key);
    return it == replies_.end() ? nullptr : it->second.reply;
}

void ReplyCache::store(const std::string& key, int64_t version, Reply reply) {
    std::lock_guard lock(mutex_);
    const auto it = replies_.find(key);
    if (it != replies_.end()) {
        // Two threads may compute one key at once; the older version, finishing last, must not
        // replace the newer.
        if (it->second.version <= version) it->second = {version, std::move(reply)};
        return;
    }
    // A new key past the bound empties the whole map, since a dropped reply can be computed again.
    if (replies_.size() >= max_cached_replies) replies_.clear();
    replies_.emplace(key, Entry{version, std::move(reply)});
}

}  // namespace scored
