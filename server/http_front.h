#pragma once
// The HTTP side of the server: a few event loops (epoll), each serving the connections it
// accepted from one listening socket per endpoint, shared by the loops and by no other process.
// A connection costs a socket and a little memory, never a thread, and every connection is
// bounded in time and memory: a request head must arrive whole within the head deadline however
// it trickles, a body and a reply must each move at a minimum rate, a kept-alive connection may
// idle only so long, its next request is not read while its unsent output is over a small bound,
// and request bodies in flight share a budget. A client group (an address, its network, its
// site) may hold only so many connections, and the server as a whole (one count across the
// loops); at that limit a connection idle between requests, or stuck over its output bound,
// makes way for a newcomer. Each request is handed to the handler on its loop's thread; the
// handler answers at once through the ReplySlot or keeps the slot and answers later from
// another thread. A request not answered within the reply deadline gets the slot's fallback
// reply. Requests the front refuses itself are logged, a line per cause, client and interval.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client_address.h"
#include "connection_census.h"
#include "refusal_log.h"

namespace scored {

struct HttpRequest {
    std::string method;
    std::string target;          // as sent: not decoded
    std::string peer_address;    // the TCP peer
    std::string forwarded_for;   // X-Forwarded-For as sent, "" when none
    std::string body;            // released once the handler returns
    bool admin = false;          // arrived on the admin endpoint
    std::string if_none_match;   // If-None-Match as sent, "" when none
};

struct HttpReply {
    int status = 200;
    std::string body;
    std::string content_type;  // "" for plain text
    // Header lines the reply carries besides those of every reply (name, value).
    std::vector<std::pair<std::string, std::string>> headers;
};

class HttpFront;

// The answer to one request: the first send() wins, from any thread; later ones are dropped.
class ReplySlot {
public:
    struct Exchange;
    ReplySlot(ReplySlot&& other) noexcept = default;
    ReplySlot& operator=(ReplySlot&&) = delete;
    ~ReplySlot();  // an unanswered slot answers 500, so no connection is left hanging
    void send(HttpReply reply);
    // As send(); true when this call answered the request (false: it was answered already).
    bool answer(HttpReply reply);
    // What the client gets when no answer comes within the reply deadline (by default 503),
    // or within `after` when that is sooner. Set it on the loop's thread, before the slot goes
    // to another thread.
    void set_fallback(HttpReply reply, std::chrono::milliseconds after = {});
    // True once the request was answered, by send() or by the fallback.
    bool answered() const;
    // Seconds since the request arrived.
    double age_seconds() const;

private:
    friend class HttpFront;
    explicit ReplySlot(std::shared_ptr<Exchange> exchange) : exchange_(std::move(exchange)) {}
    std::shared_ptr<Exchange> exchange_;
};

// Figures for the metrics page; the counters only grow, the gauges say how things stand now.
struct FrontStats {
    // gauges
    std::atomic<int64_t> open_connections = 0;
    std::atomic<int64_t> buffered_bytes = 0;         // held by connections' buffers
    std::atomic<int64_t> body_bytes_in_flight = 0;   // of the budget for bodies being received
    // counters
    std::atomic<int64_t> accepted = 0;
    std::atomic<int64_t> refused_server_full = 0;
    std::atomic<int64_t> refused_address_full = 0;   // an address, network or site at its cap
    std::atomic<int64_t> evicted = 0;
    std::atomic<int64_t> head_timeouts = 0;
    std::atomic<int64_t> idle_closed = 0;
    std::atomic<int64_t> stalled_writes = 0;         // replies read slower than the minimum rate
    std::atomic<int64_t> slow_bodies = 0;            // bodies sent slower than the minimum rate
    std::atomic<int64_t> output_pauses = 0;          // reading paused for unsent output
    std::atomic<int64_t> body_budget_refusals = 0;   // 503: the bodies in flight filled the budget
    std::atomic<int64_t> bad_requests = 0;
    std::atomic<int64_t> reply_deadlines = 0;
    std::atomic<int64_t> descriptor_shortages = 0;
};

class HttpFront {
public:
    struct Endpoint {
        std::string address;
        int port = 0;  // 0 picks a free port
        bool admin = false;
    };
    struct Settings {
        std::vector<Endpoint> endpoints;
        int loops = 1;
        int head_timeout_seconds = 10;   // from a request's first byte to its whole head
        int idle_timeout_seconds = 5;    // between requests; also the window of the minimum rate
        int reply_timeout_seconds = 5;   // from a whole request to its answer
        // Bytes per second a body must arrive at and a reply be read at, measured over each
        // idle_timeout_seconds (0: any progress in a window will do).
        int min_transfer_rate = 1024;
        int max_connections = 10'000;    // in all, also held below the descriptor limit
        // For each tier of a peer's connection_groups: its address, network and site.
        std::array<int, std::tuple_size_v<ClientGroups>> max_connections_per_group = {64, 256,
                                                                                      1024};
        int max_requests_per_connection = 1000;
        size_t max_body_bytes = 0;
        size_t max_body_bytes_in_flight = 64 << 20;  // of every body being received
        // The groups a peer's connections count against ("" for none); by default the peer
        // alone.
        std::function<ClientGroups(const std::string& peer)> connection_groups;
        // The client a refusal is logged for; by default the peer.
        std::function<std::string(const std::string& peer, const std::string& forwarded_for)>
            client_address;
        std::function<void(const std::string&)> log_message;
        std::chrono::seconds refusal_log_interval{10};
    };
    using Handler = std::function<void(const HttpRequest&, ReplySlot)>;
    // Called on a loop thread once a reply is handed to the connection.
    using Logger = std::function<void(const HttpRequest&, const HttpReply&, double seconds)>;

    HttpFront(Settings settings, Handler handler, Logger logger);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Opens the listening sockets; answers false when one cannot be opened.
    bool bind();
    // The port an endpoint got (after bind()).
    int port(size_t endpoint) const;
    // Serves until stop(), then finishes the requests in progress (each within its reply
    // deadline) and closes every connection.
    void run();
    // Safe from any thread, also before run().
    void stop();

    const FrontStats& stats() const { return stats_; }
    int connection_limit() const { return connection_limit_; }

    // Unsent output over which a connection's next request waits.
    static constexpr size_t max_unsent_output = 32 * 1024;

private:
    friend class ReplySlot;
    class Loop;
    struct Listener;

    Settings settings_;
    Handler handler_;
    Logger logger_;
    std::vector<Listener> listeners_;
    std::vector<std::unique_ptr<Loop>> loops_;
    std::atomic<bool> stopping_ = false;
    int connection_limit_ = 0;
    FrontStats stats_;
    std::unique_ptr<ConnectionCensus> census_;  // made by bind(), once the limit is known
    RefusalLog refusals_;
    std::atomic<int64_t> last_shortage_log_ = 0;
    std::atomic<int64_t> shortages_since_log_ = 0;
};

}  // namespace scored
