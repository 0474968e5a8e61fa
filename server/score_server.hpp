#pragma once
// The HTTP service: routes the four requests the game makes to validation, the rate limits,
// the group committer (writes) and the reply cache (reads).
#include <httplib.h>

#include "group_committer.hpp"
#include "query_string.hpp"
#include "rate_limiter.hpp"
#include "reply_cache.hpp"
#include "request_log.hpp"
#include "server_config.hpp"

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
    struct Reply;
    Reply route(const httplib::Request& request);
    Reply answer_size(const QueryString& query);
    Reply answer_write(const QueryString& query, const std::string& address);
    Reply answer_counter(const QueryString& query, const std::string& address);
    Reply answer_list(const std::string& list);

    ServerConfig config_;
    RequestLog log_;  // declared before http_: outlives the requests it logs
    GroupCommitter committer_;
    ReplyCache replies_;
    RateLimiter write_limiter_;
    RateLimiter counter_limiter_;
    httplib::Server http_;
};

}  // namespace scored
