#pragma once
// Read side of the server: a pool of read-only connections and a cache of computed replies.
// Every cached reply is stamped with the database's data version, so any commit (the server's
// own writes, or an operator removing a record from another process) makes it stale.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "score_store.hpp"

namespace scored {

class ReplyCache {
public:
    explicit ReplyCache(std::string database_path);
    ~ReplyCache();
    ReplyCache(const ReplyCache&) = delete;
    ReplyCache& operator=(const ReplyCache&) = delete;

    using Compute = std::function<std::string(ScoreReader&)>;
    // The cached reply under `key`, or `compute`'s result on a pooled connection.
    std::string get(const std::string& key, const Compute& compute);

private:
    struct ReadConnection;
    std::unique_ptr<ReadConnection> take_connection();
    void give_back(std::unique_ptr<ReadConnection> connection);

    std::string database_path_;
    std::mutex pool_mutex_;
    std::vector<std::unique_ptr<ReadConnection>> idle_;

    std::mutex cache_mutex_;
    std::unique_ptr<ReadConnection> watcher_;  // only asked for the data version
    int64_t cached_version_ = -1;
    std::unordered_map<std::string, std::string> replies_;
};

}  // namespace scored
