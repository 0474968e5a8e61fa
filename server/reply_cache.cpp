#include "reply_cache.h"

namespace scored {
namespace {
// Distinct list names are chosen by clients: keep the cache from growing without bound.
constexpr size_t max_cached_replies = 1024;

std::unique_ptr<ScoreStore> open_reader(const std::string& location) {
    return open_store(location, StoreRole::reader, Sync::full);
}
}  // namespace

ReplyCache::ReplyCache(std::string location)
    : location_(std::move(location)), watcher_(open_reader(location_)) {}

ReplyCache::~ReplyCache() = default;

std::unique_ptr<ScoreStore> ReplyCache::take_connection() {
    {
        std::lock_guard lock(pool_mutex_);
        if (!idle_.empty()) {
            auto connection = std::move(idle_.back());
            idle_.pop_back();
            return connection;
        }
    }
    // The pool grows to the number of threads reading at once, then stays that size.
    return open_reader(location_);
}

void ReplyCache::give_back(std::unique_ptr<ScoreStore> connection) {
    std::lock_guard lock(pool_mutex_);
    idle_.push_back(std::move(connection));
}

std::string ReplyCache::fresh(const Compute& compute) {
    auto connection = take_connection();
    std::string reply;
    try {
        reply = compute(*connection);
    } catch (...) {
        give_back(std::move(connection));  // a lost connection re-opens on its next use
        throw;
    }
    give_back(std::move(connection));
    return reply;
}

std::string ReplyCache::get(const std::string& key, const Compute& compute) {
    int64_t version = 0;
    {
        std::lock_guard lock(cache_mutex_);
        version = watcher_->data_version();
        if (version != cached_version_) {
            replies_.clear();
            cached_version_ = version;
        }
        if (const auto hit = replies_.find(key); hit != replies_.end()) return hit->second;
    }
    // Computed after the version was read, so the reply is at least as new as its stamp.
    std::string reply = fresh(compute);
    std::lock_guard lock(cache_mutex_);
    if (cached_version_ == version) {
        if (replies_.size() >= max_cached_replies) replies_.clear();
        replies_.emplace(key, reply);
    }
    return reply;
}

}  // namespace scored
