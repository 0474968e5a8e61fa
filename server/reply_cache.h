#pragma once
// Read side of the server: a pool of reading connections and a cache of computed replies.
// Every cached reply is stamped with the database's data version, read before each use, so any
// change (this server's writes, another server's on a shared database, or an operator's
// removal) makes it stale at once.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "score_store.h"

namespace scored {

class ReplyCache {
public:
    explicit ReplyCache(std::string location);
    ~ReplyCache();
    ReplyCache(const ReplyCache&) = delete;
    ReplyCache& operator=(const ReplyCache&) = delete;

    using Compute = std::function<std::string(ScoreStore&)>;
    // The cached reply under `key`, or `compute`'s result on a pooled connection.
    std::string get(const std::string& key, const Compute& compute);
    // `compute`'s result on a pooled connection, never cached.
    std::string fresh(const Compute& compute);

private:
    std::unique_ptr<ScoreStore> take_connection();
    void give_back(std::unique_ptr<ScoreStore> connection);

    std::string location_;
    std::mutex pool_mutex_;
    std::vector<std::unique_ptr<ScoreStore>> idle_;

    std::mutex cache_mutex_;
    std::unique_ptr<ScoreStore> watcher_;  // only asked for the data version
    int64_t cached_version_ = -1;
    std::unordered_map<std::string, std::string> replies_;
};

}  // namespace scored
