#pragma once
// The HTTP side of the server: a few event loops (epoll), each serving the connections it
// accepted from one listening socket per endpoint, shared by the loops and by no other process.
// A connection costs a socket and a little memory, never a thread, and every connection is
// bounded: a request head must arrive whole within the head deadline however it trickles, a
// kept-alive connection may idle only so long, a reply that stalls is dropped, an address may
// hold only so many connections, and so may the server. Each request is handed to the handler on
// its loop's thread; the handler answers at once through the ReplySlot or keeps the slot and
// answers later from another thread. A request not answered within the reply deadline gets the
// slot's fallback reply.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace scored {

struct HttpRequest {
    std::string method;
    std::string target;          // as sent: not decoded
    std::string peer_address;    // the TCP peer
    std::string forwarded_for;   // X-Forwarded-For as sent, "" when none
    std::string body;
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

// Counters for the metrics page; each only grows, except open_connections.
struct FrontStats {
    std::atomic<int64_t> open_connections = 0;
    std::atomic<int64_t> accepted = 0;
    std::atomic<int64_t> refused_server_full = 0;
    std::atomic<int64_t> refused_address_full = 0;
    std::atomic<int64_t> evicted_idle = 0;
    std::atomic<int64_t> head_timeouts = 0;
    std::atomic<int64_t> idle_closed = 0;
    std::atomic<int64_t> stalled_writes = 0;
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
        int idle_timeout_seconds = 5;    // between requests, and for a reply write that stalls
        int reply_timeout_seconds = 5;   // from a whole request to its answer
        int max_connections = 10'000;    // also held below the descriptor limit
        int max_connections_per_address = 64;
        int max_requests_per_connection = 1000;
        size_t max_body_bytes = 0;
        // The group a peer's connections count against ("" for none), e.g. its /64 network.
        std::function<std::string(const std::string& peer)> connection_group;
        std::function<void(const std::string&)> log_message;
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
    class Groups;
    std::unique_ptr<Groups> groups_;
    std::atomic<int64_t> last_shortage_log_ = 0;
    std::atomic<int64_t> shortages_since_log_ = 0;
};

}  // namespace scored
