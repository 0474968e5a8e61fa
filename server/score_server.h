#pragma once
// The score service: routes the four requests the game makes to validation, the rate limits,
// the group committer (writes) and the reply cache (reads), over the HTTP front, and answers
// health and metrics on the admin endpoint. No database round trip ever runs on an event loop:
// reads that the cache cannot answer go to the read pool, writes to the committer, and a
// request the database does not serve in time gets its fallback (a cached reply, or 503).
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "client_address.h"
#include "group_committer.h"
#include "http_front.h"
#include "metrics.h"
#include "query_string.h"
#include "rate_limiter.h"
#include "read_pool.h"
#include "reply_cache.h"
#include "request_log.h"
#include "server_config.h"
#include "sqlite_version_watch.h"
#include "verification_workers.h"

namespace scored {

class ScoreServer {
public:
    // Opens (or creates) the database; throws when it cannot.
    explicit ScoreServer(ServerConfig config);
    ~ScoreServer();
    ScoreServer(const ScoreServer&) = delete;
    ScoreServer& operator=(const ScoreServer&) = delete;

    // Binds the configured addresses; answers the port (useful with port 0) or -1.
    int bind();
    // The admin endpoint's port, -1 without one (after bind()).
    int admin_port() const;
    // Serves until stop(); the writes answered so far are all committed. False when the
    // database hung so long that the writer could not be stopped: exit without waiting for it.
    bool run();
    // Safe from any thread.
    void stop();

    RequestLog& log() { return log_; }

private:
    using Compute = std::function<std::string(ScoreStore&)>;
    using Answer = std::function<HttpReply(ScoreStore&)>;
    // Makes the reply of a computed body (by default a plain 200).
    using Shape = std::function<HttpReply(const CachedReply& reply)>;

    void route(const HttpRequest& request, ReplySlot slot);
    void route_admin(const HttpRequest& request, ReplySlot& slot);
    void answer_size(const QueryString& query, ReplySlot& slot);
    void answer_write(const QueryString& query, const std::string& client, ReplySlot& slot);
    void answer_upload(const QueryString& query, const std::string& client, std::string body,
                       ReplySlot& slot);
    // Stores the write (a record or a replay upload) through the committer and answers how it
    // went; `stored` is the answer when it was stored.
    void commit_record(Write write, const std::string& client, const std::string& stored,
                       ReplySlot& slot);
    void answer_counter(const QueryString& query, const std::string& client, ReplySlot& slot);
    void answer_list(const std::string& list, bool marked, bool with_ids,
                     const std::string& if_none_match, ReplySlot& slot);
    void answer_replay_download(const QueryString& query, const std::string& client,
                                const std::string& if_none_match, ReplySlot& slot);
    void answer_health(ReplySlot& slot);
    // The reply under `key`, from the cache when it is current, else computed by the read pool.
    void answer_from_cache(ReplySlot& slot, const std::string& key, Compute compute,
                           Shape shape = {});
    // The reply `answer` makes from the read pool, never cached.
    void answer_fresh(ReplySlot& slot, Answer answer);
    std::optional<int64_t> local_data_version();
    void note_database_error(const std::string& what);
    std::string client_of(const HttpRequest& request) const;

    ServerConfig config_;
    RequestLog log_;  // declared first: outlives the requests it logs
    TrustedProxies proxies_;
    ServerMetrics metrics_;
    ReplyCache replies_;
    RateLimiter write_limiter_;
    RateLimiter counter_limiter_;
    RateLimiter download_limiter_;
    std::atomic<bool> database_reachable_ = true;
    HttpFront http_;  // declared before the database side, which holds its reply slots
    GroupCommitter committer_;
    // SQLite only: the data version, cheaply enough for a loop.
    std::unique_ptr<SqliteVersionWatch> version_watch_;
    ReadPool readers_;
    std::atomic<int64_t> replay_bytes_waiting_ = 0;  // uploads in the committer's queue
    std::unique_ptr<VerificationWorkers> verifiers_;  // none when this server verifies nothing
};

}  // namespace scored
