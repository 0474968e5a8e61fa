#include "http_front.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "request_head.h"

namespace scored {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The game reads replies one byte per character and splits lines at LF, dropping a CR.
constexpr std::string_view content_type = "text/plain; charset=ISO-8859-1";
constexpr size_t max_head_bytes = 8192;
// Input held beyond the request being read: pipelined requests read ahead.
constexpr size_t max_read_ahead = 16 * 1024;
constexpr size_t read_chunk = 16 * 1024;
// The kernel's send buffer of a connection (set on the listening socket, whose connections
// inherit it), fixed rather than grown on demand up to megabytes: the replies a slow reader
// leaves unread tie up little memory in the kernel too.
constexpr int kernel_send_buffer = 64 * 1024;
// A buffer grown past this for a large request or reply is given back once it is done.
constexpr size_t keep_capacity = 32 * 1024;
// Deadlines are checked this often.
constexpr auto tick = 100ms;
// Out of descriptors, a loop stops accepting this long, and says so once per interval.
constexpr auto accept_pause = 100ms;
constexpr auto shortage_log_interval = 10s;
// After a refusal, or a last reply to a client that sent more after its request, the connection
// keeps being read (and the bytes dropped) this long, so the reply is not lost to a reset caused
// by unread bytes.
constexpr auto linger_time = 2s;
// Descriptors kept free beside the connections: database connections, files, the log.
constexpr int reserved_descriptors = 64;

const char* reason_phrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 304: return "Not Modified";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 413: return "Content Too Large";
        case 429: return "Too Many Requests";
        case 503: return "Service Unavailable";
        default: return "Internal Server Error";
    }
}

std::string reply_bytes(const HttpReply& reply, bool keep_alive, bool http10, bool head_only) {
    std::string bytes;
    bytes.reserve(160 + reply.body.size());
    bytes += "HTTP/1.1 ";
    bytes += std::to_string(reply.status);
    bytes += ' ';
    bytes += reason_phrase(reply.status);
    // A 304 has no content: it carries no length or type of its own.
    if (reply.status != 304) {
        bytes += "\r\nContent-Type: ";
        bytes += reply.content_type.empty() ? content_type : std::string_view(reply.content_type);
        bytes += "\r\nContent-Length: ";
        bytes += std::to_string(reply.body.size());
    }
    for (const auto& [name, value] : reply.headers) {
        bytes += "\r\n";
        bytes += name;
        bytes += ": ";
        bytes += value;
    }
    if (!keep_alive)
        bytes += "\r\nConnection: close";
    else if (http10)
        bytes += "\r\nConnection: keep-alive";
    if (reply.status == 405) bytes += "\r\nAllow: GET";
    bytes += "\r\n\r\n";
    if (!head_only) bytes += reply.body;
    return bytes;
}

std::string address_text(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text,
                  sizeof text);
    } else if (address.ss_family == AF_INET6) {
        const in6_addr& v6 = reinterpret_cast<const sockaddr_in6&>(address).sin6_addr;
        // An IPv4 client of a dual-stack socket is shown as the IPv4 address it is.
        if (IN6_IS_ADDR_V4MAPPED(&v6))
            inet_ntop(AF_INET, &v6.s6_addr[12], text, sizeof text);
        else
            inet_ntop(AF_INET6, &v6, text, sizeof text);
    }
    return text;
}

int listen_socket(const std::string& address, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
    const int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    // No SO_REUSEPORT: a second process can then never take a share of this port's clients.
    // Accepted connections inherit TCP_NODELAY, as the send buffer: a reply goes out at once.
    const bool ok = fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kernel_send_buffer,
                               sizeof kernel_send_buffer) == 0 &&
                    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0 &&
                    ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 &&
                    listen(fd, SOMAXCONN) == 0;
    freeaddrinfo(found);
    if (!ok && fd >= 0) close(fd);
    return ok ? fd : -1;
}

int bound_port(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
    return ntohs(address.ss_family == AF_INET6
                     ? reinterpret_cast<const sockaddr_in6&>(address).sin6_port
                     : reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

// Raises the soft descriptor limit as far as the hard one allows and `wanted` needs, and
// answers how many connections fit below it.
int connections_within_descriptor_limit(int wanted) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return wanted;
    const rlim_t needed = static_cast<rlim_t>(wanted) + reserved_descriptors;
    if (limit.rlim_cur < needed && limit.rlim_cur != RLIM_INFINITY) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= needed) return wanted;
    return std::max(8, static_cast<int>(limit.rlim_cur) - reserved_descriptors);
}

// epoll's user data: what the descriptor is, and which one.
enum Tag : uint64_t { connection_tag = 0, listener_tag = 1, wake_tag = 2 };
uint64_t tagged(Tag tag, int value) {
    return (uint64_t{tag} << 32) | static_cast<uint32_t>(value);
}

}  // namespace

struct HttpFront::Listener {
    int fd = -1;
    bool admin = false;
    int port = 0;
};

struct ReplySlot::Exchange {
    HttpFront::Loop* loop = nullptr;
    int fd = -1;
    uint64_t generation = 0;
    HttpRequest request;
    Clock::time_point arrived;
    bool keep_alive = true;
    bool http10 = false;
    bool head_only = false;
    std::atomic<bool> answered = false;
    HttpReply fallback{503, "storage unavailable\r\n"};
    std::chrono::milliseconds fallback_after{};  // 0: at the reply deadline
};

namespace {

// Bytes moved in the current window of a transfer that must keep up a minimum rate: a body
// arriving, or output waiting for the client to read it. Progress counts only as bytes, so a
// client that moves a byte now and then does not keep its connection for ever.
class RateWindow {
public:
    // Starts a window unless one is running.
    void begin(Clock::time_point now) {
        if (running_) return;
        running_ = true;
        start_ = now;
        bytes_ = 0;
    }
    void end() { running_ = false; }
    void moved(size_t bytes) { bytes_ += bytes; }
    // False once a whole window passed with fewer than `required` bytes moved (at least one);
    // else, once a window passed, the next one begins.
    bool keeps_up(Clock::time_point now, Clock::duration window, size_t required) {
        if (!running_ || now - start_ < window) return true;
        if (bytes_ < std::max<size_t>(required, 1)) return false;
        start_ = now;
        bytes_ = 0;
        return true;
    }

private:
    bool running_ = false;
    Clock::time_point start_{};
    size_t bytes_ = 0;
};

using Standing = ConnectionCensus::Standing;

const char* const group_full_text[] = {"too many connections from this address",
                                       "too many connections from this network",
                                       "too many connections from this network"};

}  // namespace

class HttpFront::Loop {
public:
    Loop(HttpFront& front, std::vector<Listener>& listeners, int index)
        : front_(front), listeners_(listeners), index_(index) {
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        watch(wake_, EPOLLIN, tagged(wake_tag, 0));
        for (size_t i = 0; i < listeners_.size(); ++i) listen_on(i);
    }
    ~Loop() {
        while (!live_.empty()) discard(*live_.back());
        close(wake_);
        close(epoll_);
    }

    void run();
    void wake() {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(wake_, &one, sizeof one);
    }
    // From any thread: the answer goes out on this loop.
    void post(std::shared_ptr<ReplySlot::Exchange> exchange, HttpReply reply) {
        {
            std::lock_guard lock(posted_mutex_);
            posted_.emplace_back(std::move(exchange), std::move(reply));
        }
        wake();
    }
    // From any thread: the census gave this loop's connection's place to a newcomer.
    void evict(const ConnectionCensus::Owner& owner) {
        if (on_own_thread()) return close_evicted(owner);
        {
            std::lock_guard lock(posted_mutex_);
            evictions_.push_back(owner);
        }
        wake();
    }
    bool on_own_thread() const { return std::this_thread::get_id() == thread_; }
    // On the loop's thread.
    void deliver(const std::shared_ptr<ReplySlot::Exchange>& exchange, const HttpReply& reply);

private:
    struct Connection {
        int fd = -1;
        uint64_t generation = 0;
        std::string peer;
        bool admin = false;
        std::shared_ptr<ConnectionCensus::Member> member;
        Standing standing = Standing::idle;  // as last told to the census
        enum class State { reading, awaiting, lingering } state = State::reading;
        std::string in;
        std::string out;
        size_t out_sent = 0;
        bool head_started = false;  // a byte of the next request has arrived
        // A whole head whose body is still arriving, and the bytes of the body budget it holds.
        std::optional<RequestHead> pending;
        size_t pending_head_bytes = 0;
        size_t body_reserved = 0;
        RateWindow body_window;
        RateWindow out_window;
        bool output_paused = false;  // the next request waits for unsent output to drain
        size_t buffered = 0;         // the buffers' capacity, as counted in the stats
        Clock::time_point deadline;  // of the current state
        int requests = 0;
        bool close_when_written = false;
        bool refused = false;  // answered by the front itself: the client may still be sending
        bool peer_closed = false;
        bool dead = false;
        bool watched = false;  // registered with epoll, for `events`
        uint32_t events = 0;
        size_t live_index = 0;
        std::shared_ptr<ReplySlot::Exchange> exchange;

        size_t unsent() const { return out.size() - out_sent; }
    };

    void watch(int fd, uint32_t events, uint64_t data) {
        epoll_event event{};
        event.events = events;
        event.data.u64 = data;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
    }
    void listen_on(size_t i) {
        // Exclusive: a new connection wakes one loop, not all of them.
        watch(listeners_[i].fd, EPOLLIN | EPOLLEXCLUSIVE, tagged(listener_tag, static_cast<int>(i)));
    }
    void stop_listening() {
        for (const Listener& listener : listeners_)
            epoll_ctl(epoll_, EPOLL_CTL_DEL, listener.fd, nullptr);
    }

    void accept_from(size_t listener_index);
    void note_descriptor_shortage();
    void refuse(int fd, const std::string& peer, int status, const char* text);
    void open_connection(int fd, uint64_t generation, std::string peer,
                         std::shared_ptr<ConnectionCensus::Member> member, bool admin);
    void close_evicted(const ConnectionCensus::Owner& owner) {
        Connection* c = find(owner.fd, owner.generation);
        if (c && c->member->evicted()) discard(*c);
    }
    // Input a connection may hold: the whole request whose body is arriving, else a read-ahead.
    size_t input_limit(const Connection& c) const {
        return c.pending ? c.pending_head_bytes + c.pending->content_length : max_read_ahead;
    }
    static Standing standing_of(const Connection& c);
    bool set_standing(Connection& c, Standing standing);
    bool reserve_body(Connection& c, size_t bytes);
    void release_body(Connection& c);
    void service(Connection& c);
    void read_input(Connection& c);
    void advance(Connection& c);
    void dispatch(Connection& c, RequestHead head, std::string body);
    void refuse_request(Connection& c, int status, const std::string& reason,
                        const std::string& forwarded_for);
    void answer_and_close(Connection& c, int status, std::string text);
    void append_output(Connection& c, const std::string& bytes);
    void finish_exchange(Connection& c, const ReplySlot::Exchange& exchange,
                         const HttpReply& reply);
    void flush(Connection& c);
    void update_interest(Connection& c);
    void count_buffers(Connection& c);
    void check_deadlines(Clock::time_point now);
    void deliver_posted();
    void begin_draining();
    void discard(Connection& c);
    Connection* find(int fd, uint64_t generation) {
        if (fd < 0 || static_cast<size_t>(fd) >= connections_.size()) return nullptr;
        Connection* c = connections_[fd].get();
        return c && c->generation == generation ? c : nullptr;
    }

    HttpFront& front_;
    std::vector<Listener>& listeners_;
    const int index_;
    int epoll_ = -1;
    int wake_ = -1;
    std::thread::id thread_;
    std::vector<std::unique_ptr<Connection>> connections_;  // by descriptor
    std::vector<Connection*> live_;
    uint64_t next_generation_ = 1;
    Clock::time_point accepting_again_{};  // while paused for want of descriptors
    bool paused_ = false;
    bool draining_ = false;
    Clock::time_point drain_deadline_{};
    std::mutex posted_mutex_;
    std::vector<std::pair<std::shared_ptr<ReplySlot::Exchange>, HttpReply>> posted_;
    std::vector<ConnectionCensus::Owner> evictions_;
};

void HttpFront::Loop::run() {
    thread_ = std::this_thread::get_id();
    epoll_event events[128];
    Clock::time_point next_check = Clock::now() + tick;
    for (;;) {
        if (front_.stopping_ && !draining_) begin_draining();
        if (draining_ && (live_.empty() || Clock::now() >= drain_deadline_)) break;
        const int ready = epoll_wait(epoll_, events, 128, static_cast<int>(tick / 1ms));
        for (int i = 0; i < ready; ++i) {
            const uint64_t data = events[i].data.u64;
            const int value = static_cast<int>(data & 0xFFFFFFFF);
            switch (static_cast<Tag>(data >> 32)) {
                case listener_tag:
                    accept_from(static_cast<size_t>(value));
                    break;
                case wake_tag: {
                    uint64_t count = 0;
                    [[maybe_unused]] const ssize_t n = read(wake_, &count, sizeof count);
                    deliver_posted();
                    break;
                }
                case connection_tag:
                    if (Connection* c = connections_[value].get()) {
                        if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) read_input(*c);
                        service(*c);
                    }
                    break;
            }
        }
        const auto now = Clock::now();
        if (now >= next_check) {
            check_deadlines(now);
            next_check = now + tick;
        }
    }
    deliver_posted();
    while (!live_.empty()) discard(*live_.back());
}

void HttpFront::Loop::begin_draining() {
    draining_ = true;
    drain_deadline_ = Clock::now() + std::chrono::seconds(front_.settings_.reply_timeout_seconds) + 1s;
    stop_listening();
    // Connections between requests close now; those in a request finish it first.
    for (size_t i = live_.size(); i-- > 0;) {
        Connection& c = *live_[i];
        if (c.state == Connection::State::awaiting || c.unsent() > 0)
            c.close_when_written = true;
        else
            c.dead = true;
        service(c);
    }
}

void HttpFront::Loop::note_descriptor_shortage() {
    // Out of descriptors: stop accepting for a moment rather than spin on the waiting
    // connection, and say so once per interval, not once per try.
    paused_ = true;
    accepting_again_ = Clock::now() + accept_pause;
    stop_listening();
    front_.stats_.descriptor_shortages++;
    front_.shortages_since_log_++;
    const int64_t now_s =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::now().time_since_epoch()).count();
    int64_t last = front_.last_shortage_log_;
    if (now_s - last >= shortage_log_interval / 1s &&
        front_.last_shortage_log_.compare_exchange_strong(last, now_s) &&
        front_.settings_.log_message)
        front_.settings_.log_message("out of file descriptors: accepting paused " +
                                     std::to_string(front_.shortages_since_log_.exchange(0)) +
                                     " time(s) since the last report");
}

// A newcomer is checked against its client's groups first, then against the server's limit,
// where an idle or stuck connection, of this loop or another, may make way for it.
void HttpFront::Loop::accept_from(size_t listener_index) {
    if (paused_ || draining_) return;
    const Listener& listener = listeners_[listener_index];
    for (int i = 0; i < 64; ++i) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int fd = accept4(listener.fd, reinterpret_cast<sockaddr*>(&address), &length,
                               SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                note_descriptor_shortage();
            return;
        }
        front_.stats_.accepted++;
        std::string peer = address_text(address);
        const ClientGroups groups = front_.settings_.connection_groups
                                        ? front_.settings_.connection_groups(peer)
                                        : ClientGroups{peer, "", ""};
        const uint64_t generation = next_generation_++;
        auto admission = front_.census_->admit(groups, {index_, fd, generation});
        using Outcome = ConnectionCensus::Admission::Outcome;
        if (admission.outcome == Outcome::group_full) {
            front_.stats_.refused_address_full++;
            refuse(fd, peer, 429, group_full_text[admission.full_tier]);
            continue;
        }
        if (admission.outcome == Outcome::server_full) {
            front_.stats_.refused_server_full++;
            refuse(fd, peer, 503, "server busy");
            continue;
        }
        if (admission.evicted) {
            front_.stats_.evicted++;
            const ConnectionCensus::Owner& owner = admission.evicted->owner();
            front_.loops_[static_cast<size_t>(owner.loop)]->evict(owner);
        }
        open_connection(fd, generation, std::move(peer), std::move(admission.member),
                        listener.admin);
    }
}

// A connection over a limit gets a short answer and is closed.
void HttpFront::Loop::refuse(int fd, const std::string& peer, int status, const char* text) {
    front_.refusals_.note(peer, status, text);
    const std::string bytes = reply_bytes({status, std::string(text) + "\r\n"}, false, false, false);
    [[maybe_unused]] const ssize_t n =
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    close(fd);
}

void HttpFront::Loop::open_connection(int fd, uint64_t generation, std::string peer,
                                      std::shared_ptr<ConnectionCensus::Member> member,
                                      bool admin) {
    if (static_cast<size_t>(fd) >= connections_.size()) connections_.resize(fd + 64);
    auto connection = std::make_unique<Connection>();
    Connection& c = *connection;
    c.fd = fd;
    c.generation = generation;
    c.peer = std::move(peer);
    c.admin = admin;
    c.member = std::move(member);
    c.deadline = Clock::now() + std::chrono::seconds(front_.settings_.idle_timeout_seconds);
    c.live_index = live_.size();
    live_.push_back(&c);
    connections_[fd] = std::move(connection);
    // Most clients send their request with the connection: read it now. One answered and
    // closed at once never needs watching.
    read_input(c);
    service(c);
}

void HttpFront::Loop::read_input(Connection& c) {
    char chunk[read_chunk];
    while (!c.dead) {
        const bool dropping = c.state == Connection::State::lingering;
        const size_t limit = input_limit(c);
        if (!dropping && c.in.size() >= limit) return;
        const size_t wanted = dropping ? sizeof chunk : std::min(sizeof chunk, limit - c.in.size());
        const ssize_t n = recv(c.fd, chunk, wanted, MSG_DONTWAIT);
        if (n > 0) {
            if (dropping) continue;
            if (c.pending) c.body_window.moved(static_cast<size_t>(n));
            c.in.append(chunk, static_cast<size_t>(n));
            if (c.state == Connection::State::reading && !c.head_started) {
                c.head_started = true;
                c.deadline = Clock::now() + std::chrono::seconds(front_.settings_.head_timeout_seconds);
            }
            if (static_cast<size_t>(n) < wanted) return;
            continue;
        }
        if (n == 0) {
            c.peer_closed = true;
            // A client that closed its side after a whole request still gets its answer.
            if (c.state != Connection::State::awaiting && c.in.empty()) c.dead = true;
            if (c.state == Connection::State::lingering) c.dead = true;
            return;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) c.dead = true;
        return;
    }
}

// Idle between requests, or stuck over its output bound: then it may make way for a newcomer.
Standing HttpFront::Loop::standing_of(const Connection& c) {
    if (c.state != Connection::State::reading || c.pending || c.close_when_written)
        return Standing::busy;
    if (c.unsent() >= max_unsent_output) return Standing::stuck;
    return c.unsent() == 0 && c.in.empty() ? Standing::idle : Standing::busy;
}

// False when the census evicted the connection meanwhile: then it is closed.
bool HttpFront::Loop::set_standing(Connection& c, Standing standing) {
    if (standing == c.standing) return true;
    if (!c.member->set_standing(standing, Clock::now())) {
        c.dead = true;
        return false;
    }
    c.standing = standing;
    return true;
}

bool HttpFront::Loop::reserve_body(Connection& c, size_t bytes) {
    const auto budget = static_cast<int64_t>(front_.settings_.max_body_bytes_in_flight);
    const auto wanted = static_cast<int64_t>(bytes);
    int64_t held = front_.stats_.body_bytes_in_flight;
    do {
        if (held + wanted > budget) return false;
    } while (!front_.stats_.body_bytes_in_flight.compare_exchange_weak(held, held + wanted));
    c.body_reserved = bytes;
    return true;
}

void HttpFront::Loop::release_body(Connection& c) {
    front_.stats_.body_bytes_in_flight -= static_cast<int64_t>(c.body_reserved);
    c.body_reserved = 0;
}

// Serves what has arrived, writes what is ready, and closes the connection when it is done.
void HttpFront::Loop::service(Connection& c) {
    if (!c.dead) advance(c);
    if (!c.dead) flush(c);
    // Output drained below its bound: the requests that waited are read on now.
    if (!c.dead && c.output_paused && c.unsent() < max_unsent_output) {
        advance(c);
        if (!c.dead) flush(c);
    }
    if (!c.dead && c.peer_closed && c.state == Connection::State::reading && c.out.empty())
        c.dead = true;
    if (!c.dead) set_standing(c, standing_of(c));
    if (c.dead) {
        discard(c);
        return;
    }
    update_interest(c);
    count_buffers(c);
}

void HttpFront::Loop::advance(Connection& c) {
    const auto& settings = front_.settings_;
    while (!c.dead && c.state == Connection::State::reading && !c.close_when_written &&
           !c.in.empty()) {
        // The next request waits while the client has not read enough of the replies so far.
        if (c.unsent() >= max_unsent_output) {
            if (!c.output_paused) front_.stats_.output_pauses++;
            c.output_paused = true;
            return;
        }
        if (c.output_paused) {
            c.output_paused = false;
            c.deadline = Clock::now() + std::chrono::seconds(settings.head_timeout_seconds);
        }
        if (!set_standing(c, Standing::busy)) return;
        if (!c.pending) {
            HeadParse parsed = parse_request_head(c.in, max_head_bytes);
            if (parsed.status == HeadParse::Status::incomplete) {
                if (c.peer_closed) c.dead = true;  // the rest of the head can never come
                return;
            }
            if (parsed.status == HeadParse::Status::bad) {
                front_.stats_.bad_requests++;
                return refuse_request(c, 400, parsed.error, {});
            }
            RequestHead& head = parsed.head;
            const bool bodiless = head.method == "GET" || head.method == "HEAD";
            if (bodiless && head.content_length > 0) {
                front_.stats_.bad_requests++;
                return refuse_request(c, 400, "a " + head.method + " request carries no body",
                                      head.forwarded_for);
            }
            if (head.content_length > settings.max_body_bytes) {
                front_.stats_.bad_requests++;
                return refuse_request(c, 413, "request body too large", head.forwarded_for);
            }
            if (head.content_length > 0 && !reserve_body(c, head.content_length)) {
                front_.stats_.body_budget_refusals++;
                return refuse_request(c, 503, "server busy: too many uploads in progress",
                                      head.forwarded_for);
            }
            c.pending_head_bytes = parsed.head_bytes;
            c.pending = std::move(head);
            const size_t end = input_limit(c);
            if (c.in.size() < end) {
                // The body now has a deadline of its own: the minimum rate.
                c.in.reserve(end);
                c.body_window.begin(Clock::now());
            }
        }
        const size_t end = input_limit(c);
        if (c.in.size() < end) {
            if (c.peer_closed) c.dead = true;
            return;
        }
        std::string body = c.in.substr(c.pending_head_bytes, c.pending->content_length);
        c.in.erase(0, end);
        if (c.in.capacity() > keep_capacity) c.in.shrink_to_fit();
        release_body(c);
        c.body_window.end();
        RequestHead head = std::move(*c.pending);
        c.pending.reset();
        dispatch(c, std::move(head), std::move(body));
    }
}

void HttpFront::Loop::dispatch(Connection& c, RequestHead head, std::string body) {
    const auto& settings = front_.settings_;
    ++c.requests;
    auto exchange = std::make_shared<ReplySlot::Exchange>();
    exchange->loop = this;
    exchange->fd = c.fd;
    exchange->generation = c.generation;
    exchange->arrived = Clock::now();
    exchange->keep_alive = head.keep_alive && !c.peer_closed && !draining_ &&
                           c.requests < settings.max_requests_per_connection;
    exchange->head_only = head.method == "HEAD";
    exchange->request = {std::move(head.method), std::move(head.target), c.peer,
                         std::move(head.forwarded_for), std::move(body), c.admin,
                         std::move(head.if_none_match)};
    exchange->http10 = head.http10;
    c.exchange = exchange;
    c.state = Connection::State::awaiting;
    c.deadline = exchange->arrived + std::chrono::seconds(settings.reply_timeout_seconds);
    front_.handler_(exchange->request, ReplySlot(exchange));
    // The handler took what it needed of the body.
    std::string().swap(exchange->request.body);
    if (c.exchange == exchange && exchange->fallback_after.count() > 0)
        c.deadline = std::min(c.deadline, exchange->arrived + exchange->fallback_after);
}

// A request the front refuses itself: logged, answered, and the connection closed.
void HttpFront::Loop::refuse_request(Connection& c, int status, const std::string& reason,
                                     const std::string& forwarded_for) {
    const auto& client_address = front_.settings_.client_address;
    front_.refusals_.note(client_address ? client_address(c.peer, forwarded_for) : c.peer, status,
                          reason);
    answer_and_close(c, status, reason + "\r\n");
}

void HttpFront::Loop::answer_and_close(Connection& c, int status, std::string text) {
    std::string().swap(c.in);
    release_body(c);
    append_output(c, reply_bytes({status, std::move(text)}, false, false, false));
    c.close_when_written = true;
    c.refused = true;
}

void HttpFront::Loop::append_output(Connection& c, const std::string& bytes) {
    if (c.out_sent > 0) {
        c.out.erase(0, c.out_sent);
        c.out_sent = 0;
    }
    c.out += bytes;
    c.out_window.begin(Clock::now());
}

void HttpFront::Loop::deliver(const std::shared_ptr<ReplySlot::Exchange>& exchange,
                              const HttpReply& reply) {
    const double seconds = std::chrono::duration<double>(Clock::now() - exchange->arrived).count();
    front_.logger_(exchange->request, reply, seconds);
    Connection* c = find(exchange->fd, exchange->generation);
    if (!c || c->exchange != exchange) return;  // the client went away meanwhile
    finish_exchange(*c, *exchange, reply);
}

void HttpFront::Loop::finish_exchange(Connection& c, const ReplySlot::Exchange& exchange,
                                      const HttpReply& reply) {
    append_output(c, reply_bytes(reply, exchange.keep_alive, exchange.http10, exchange.head_only));
    c.exchange.reset();
    c.state = Connection::State::reading;
    if (!exchange.keep_alive) c.close_when_written = true;
    c.head_started = !c.in.empty();
    c.deadline = Clock::now() + std::chrono::seconds(c.head_started
                                                         ? front_.settings_.head_timeout_seconds
                                                         : front_.settings_.idle_timeout_seconds);
}

void HttpFront::Loop::flush(Connection& c) {
    while (c.out_sent < c.out.size()) {
        const ssize_t n = send(c.fd, c.out.data() + c.out_sent, c.out.size() - c.out_sent,
                               MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            c.out_sent += static_cast<size_t>(n);
            c.out_window.moved(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        c.dead = true;  // reset or closed by the client
        return;
    }
    c.out_window.end();
    if (c.out.capacity() > keep_capacity)
        std::string().swap(c.out);
    else
        c.out.clear();
    c.out_sent = 0;
    if (c.close_when_written && c.state != Connection::State::awaiting &&
        c.state != Connection::State::lingering) {
        // A client that sent nothing after its last request is done with the connection.
        if (!c.refused && c.in.empty()) {
            c.dead = true;
            return;
        }
        shutdown(c.fd, SHUT_WR);
        c.state = Connection::State::lingering;
        std::string().swap(c.in);
        c.deadline = Clock::now() + linger_time;
    }
}

void HttpFront::Loop::update_interest(Connection& c) {
    uint32_t events = 0;
    if (c.state == Connection::State::lingering || c.in.size() < input_limit(c)) events |= EPOLLIN;
    if (c.unsent() > 0) events |= EPOLLOUT;
    if (c.peer_closed) events &= ~EPOLLIN;  // nothing more to read; avoid waking for the end
    if (c.watched && events == c.events) return;
    epoll_event event{};
    event.events = events;
    event.data.u64 = tagged(connection_tag, c.fd);
    epoll_ctl(epoll_, c.watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.fd, &event);
    c.watched = true;
    c.events = events;
}

void HttpFront::Loop::count_buffers(Connection& c) {
    const size_t buffered = c.in.capacity() + c.out.capacity();
    front_.stats_.buffered_bytes += static_cast<int64_t>(buffered) - static_cast<int64_t>(c.buffered);
    c.buffered = buffered;
}

void HttpFront::Loop::check_deadlines(Clock::time_point now) {
    if (paused_ && now >= accepting_again_ && !draining_) {
        paused_ = false;
        for (size_t i = 0; i < listeners_.size(); ++i) listen_on(i);
    }
    front_.refusals_.flush(now);
    const auto& settings = front_.settings_;
    const auto window = std::chrono::seconds(settings.idle_timeout_seconds);
    const size_t required =
        static_cast<size_t>(settings.min_transfer_rate) * static_cast<size_t>(window.count());
    for (size_t i = live_.size(); i-- > 0;) {
        Connection& c = *live_[i];
        if (c.member->evicted()) {
            c.dead = true;
        } else if (c.unsent() > 0 && !c.out_window.keeps_up(now, window, required)) {
            front_.stats_.stalled_writes++;
            c.dead = true;
        } else if (c.pending && !c.body_window.keeps_up(now, window, required)) {
            front_.stats_.slow_bodies++;
            c.dead = true;
        } else if (now >= c.deadline) {
            switch (c.state) {
                case Connection::State::reading:
                    // Output being read and a body arriving are held to their rates instead.
                    if (c.pending || c.unsent() > 0) break;
                    (c.head_started ? front_.stats_.head_timeouts : front_.stats_.idle_closed)++;
                    c.dead = true;
                    break;
                case Connection::State::awaiting:
                    if (!c.exchange->answered.exchange(true)) {
                        front_.stats_.reply_deadlines++;
                        const auto exchange = c.exchange;
                        deliver(exchange, exchange->fallback);
                    }
                    break;
                case Connection::State::lingering:
                    c.dead = true;
                    break;
            }
        }
        service(c);
    }
}

void HttpFront::Loop::deliver_posted() {
    std::vector<std::pair<std::shared_ptr<ReplySlot::Exchange>, HttpReply>> posted;
    std::vector<ConnectionCensus::Owner> evictions;
    {
        std::lock_guard lock(posted_mutex_);
        posted.swap(posted_);
        evictions.swap(evictions_);
    }
    for (const ConnectionCensus::Owner& owner : evictions) close_evicted(owner);
    for (auto& [exchange, reply] : posted) {
        deliver(exchange, reply);
        if (Connection* c = find(exchange->fd, exchange->generation)) service(*c);
    }
}

void HttpFront::Loop::discard(Connection& c) {
    if (c.exchange) c.exchange.reset();  // a late answer finds no connection and is dropped
    release_body(c);
    if (c.watched) epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
    close(c.fd);
    front_.census_->leave(*c.member);
    front_.stats_.buffered_bytes -= static_cast<int64_t>(c.buffered);
    Connection* last = live_.back();
    live_[c.live_index] = last;
    last->live_index = c.live_index;
    live_.pop_back();
    connections_[c.fd].reset();  // c is gone from here on
}

ReplySlot::~ReplySlot() {
    if (exchange_ && !exchange_->answered) send({500, "internal error\r\n"});
}

void ReplySlot::send(HttpReply reply) {
    answer(std::move(reply));
}

bool ReplySlot::answer(HttpReply reply) {
    if (!exchange_ || exchange_->answered.exchange(true)) return false;
    HttpFront::Loop* loop = exchange_->loop;
    if (loop->on_own_thread())
        loop->deliver(exchange_, reply);  // the loop services the connection when back from the handler
    else
        loop->post(exchange_, std::move(reply));
    return true;
}

void ReplySlot::set_fallback(HttpReply reply, std::chrono::milliseconds after) {
    exchange_->fallback = std::move(reply);
    exchange_->fallback_after = after;
}

bool ReplySlot::answered() const {
    return exchange_->answered;
}

double ReplySlot::age_seconds() const {
    return std::chrono::duration<double>(Clock::now() - exchange_->arrived).count();
}

HttpFront::HttpFront(Settings settings, Handler handler, Logger logger)
    : settings_(std::move(settings)),
      handler_(std::move(handler)),
      logger_(std::move(logger)),
      refusals_(
          [this](const std::string& line) {
              if (settings_.log_message) settings_.log_message(line);
          },
          settings_.refusal_log_interval) {}

HttpFront::~HttpFront() {
    loops_.clear();
    for (const Listener& listener : listeners_) close(listener.fd);
}

bool HttpFront::bind() {
    for (const Endpoint& endpoint : settings_.endpoints) {
        const int fd = listen_socket(endpoint.address, endpoint.port);
        if (fd < 0) return false;
        listeners_.push_back({fd, endpoint.admin, bound_port(fd)});
    }
    connection_limit_ = connections_within_descriptor_limit(settings_.max_connections);
    census_ = std::make_unique<ConnectionCensus>(
        ConnectionCensus::Limits{connection_limit_, settings_.max_connections_per_group},
        stats_.open_connections);
    for (int i = 0; i < std::max(1, settings_.loops); ++i)
        loops_.push_back(std::make_unique<Loop>(*this, listeners_, i));
    return true;
}

int HttpFront::port(size_t endpoint) const {
    return endpoint < listeners_.size() ? listeners_[endpoint].port : -1;
}

void HttpFront::run() {
    std::vector<std::thread> threads;
    for (auto& loop : loops_) threads.emplace_back([raw = loop.get()] { raw->run(); });
    for (auto& thread : threads) thread.join();
}

void HttpFront::stop() {
    stopping_ = true;
    for (auto& loop : loops_) loop->wake();
}

}  // namespace scored
