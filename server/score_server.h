#pragma once
// The score service: routes the four requests the game makes to validation, the rate limits,
// the group committer (writes) and the reply cache (reads), over the HTTP front.
#include "group_committer.h"
#include "http_front.h"
#include "query_string.h"
#include "rate_limiter.h"
#include "reply_cache.h"
#include "request_log.h"
#include "server_config.h"

namespace scored {

class ScoreServer {
public:
    // Opens (or creates) the database; throws when it cannot.
    explicit ScoreServer(ServerConfig config);

    // Binds the configured address and port; answers the port (useful with port 0) or -1.
    int bind();
    // Serves until stop(); the writes answered so far are all committed.
    void run();
    // Safe from any thread.
    void stop();

private:
    void route(const HttpRequest& request, ReplySlot slot);
    HttpReply answer_size(const QueryString& query);
    void answer_write(const QueryString& query, const std::string& address, ReplySlot& slot);
    void answer_counter(const QueryString& query, const std::string& address, ReplySlot& slot);
    HttpReply answer_list(const std::string& list);

    ServerConfig config_;
    RequestLog log_;  // declared first: outlives the requests it logs
    GroupCommitter committer_;
    ReplyCache replies_;
    RateLimiter write_limiter_;
    RateLimiter counter_limiter_;
    HttpFront http_;
};

}  // namespace scored
