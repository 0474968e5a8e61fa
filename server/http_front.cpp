#include "http_front.h"

#include <event2/buffer.h>
#include <event2/event.h>
#include <event2/http.h>
#include <event2/keyvalq_struct.h>
#include <event2/listener.h>
#include <event2/thread.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace scored {
namespace {

// The game reads replies one byte per character and splits lines at LF, dropping a CR.
constexpr const char* content_type = "text/plain; charset=ISO-8859-1";
constexpr size_t max_head_bytes = 8192;
constexpr size_t max_body_bytes = 1024;  // requests are GETs: no body worth reading
constexpr timeval drain_time = {0, 200'000};

const char* reason_phrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 429: return "Too Many Requests";
        case 503: return "Service Unavailable";
        default: return "Internal Server Error";
    }
}

const char* method_name(evhttp_cmd_type command) {
    switch (command) {
        case EVHTTP_REQ_GET: return "GET";
        case EVHTTP_REQ_POST: return "POST";
        case EVHTTP_REQ_HEAD: return "HEAD";
        case EVHTTP_REQ_PUT: return "PUT";
        case EVHTTP_REQ_DELETE: return "DELETE";
        case EVHTTP_REQ_OPTIONS: return "OPTIONS";
        case EVHTTP_REQ_TRACE: return "TRACE";
        case EVHTTP_REQ_CONNECT: return "CONNECT";
        case EVHTTP_REQ_PATCH: return "PATCH";
    }
    return "OTHER";
}

// A listening socket of its own for each loop: SO_REUSEPORT lets them share the port.
int listen_socket(const std::string& address, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
    const int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    const bool ok = fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                    setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) == 0 &&
                    ::bind(fd, found->ai_addr, found->ai_addrlen) == 0 && listen(fd, 1024) == 0;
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

}  // namespace

struct HttpFront::Loop {
    HttpFront* front = nullptr;
    event_base* base = nullptr;
    evhttp* http = nullptr;
    evconnlistener* listener = nullptr;
    event* stop_event = nullptr;
    std::thread::id thread;

    ~Loop() {
        if (http) evhttp_free(http);  // also frees the listener, closing its socket
        if (stop_event) event_free(stop_event);
        if (base) event_base_free(base);
    }
};

struct ReplySlot::Exchange {
    evhttp_request* request;
    HttpFront::Loop* loop;
    HttpRequest info;
    HttpReply reply;

    // On the loop's thread: hands the reply to the connection.
    void finish() {
        evkeyvalq* headers = evhttp_request_get_output_headers(request);
        evhttp_add_header(headers, "Content-Type", content_type);
        if (reply.status == 405) evhttp_add_header(headers, "Allow", "GET");
        evbuffer_add(evhttp_request_get_output_buffer(request), reply.body.data(),
                     reply.body.size());
        evhttp_send_reply(request, reply.status, reason_phrase(reply.status), nullptr);
        loop->front->logger_(info, reply);
        delete this;
    }
};

ReplySlot::ReplySlot(ReplySlot&& other) noexcept : exchange_(std::exchange(other.exchange_, nullptr)) {}

ReplySlot::~ReplySlot() {
    if (exchange_) send({500, "internal error\r\n"});
}

void ReplySlot::send(HttpReply reply) {
    Exchange* exchange = std::exchange(exchange_, nullptr);
    exchange->reply = std::move(reply);
    if (std::this_thread::get_id() == exchange->loop->thread) {
        exchange->finish();
        return;
    }
    // From another thread: the loop runs it as soon as it wakes.
    constexpr timeval now = {0, 0};
    event_base_once(exchange->loop->base, -1, EV_TIMEOUT, &HttpFront::deliver, exchange, &now);
}

void HttpFront::deliver(int, short, void* exchange) {
    static_cast<ReplySlot::Exchange*>(exchange)->finish();
}

HttpFront::HttpFront(Settings settings, Handler handler, Logger logger)
    : settings_(std::move(settings)), handler_(std::move(handler)), logger_(std::move(logger)) {
    // Replies are handed to a loop from other threads: libevent must lock its bases.
    static const int threads_ready = evthread_use_pthreads();
    (void)threads_ready;
}

HttpFront::~HttpFront() = default;

int HttpFront::bind() {
    int port = settings_.port;
    for (int i = 0; i < std::max(1, settings_.loops); ++i) {
        const int fd = listen_socket(settings_.address, port);
        if (fd < 0) return -1;
        auto loop = std::make_unique<Loop>();
        loop->front = this;
        // The change list folds the several epoll_ctl calls a connection's life makes between
        // two waits into one, which counts when every request comes on a new connection.
        event_config* options = event_config_new();
        event_config_set_flag(options, EVENT_BASE_FLAG_EPOLL_USE_CHANGELIST);
        loop->base = event_base_new_with_config(options);
        event_config_free(options);
        loop->http = evhttp_new(loop->base);
        loop->listener = evconnlistener_new(loop->base, nullptr, nullptr, LEV_OPT_CLOSE_ON_FREE,
                                            -1, fd);
        if (!loop->listener) {
            close(fd);
            return -1;
        }
        evhttp_bind_listener(loop->http, loop->listener);
        evhttp_set_timeout(loop->http, settings_.timeout_seconds);
        evhttp_set_max_headers_size(loop->http, max_head_bytes);
        evhttp_set_max_body_size(loop->http, max_body_bytes);
        // Every method reaches the handler, which answers 405 where it should.
        evhttp_set_allowed_methods(loop->http, 0xFFFF);
        evhttp_set_gencb(loop->http, &HttpFront::on_request, loop.get());
        loop->stop_event = event_new(
            loop->base, -1, 0,
            [](int, short, void* base) { event_base_loopbreak(static_cast<event_base*>(base)); },
            loop->base);
        port = bound_port(fd);  // the other loops join the port the first one got
        loops_.push_back(std::move(loop));
    }
    return port;
}

void HttpFront::run() {
    std::vector<std::thread> threads;
    for (auto& loop : loops_)
        threads.emplace_back([this, raw = loop.get()] {
            raw->thread = std::this_thread::get_id();
            if (!stopped_) event_base_dispatch(raw->base);
        });
    for (auto& thread : threads) thread.join();
}

void HttpFront::stop() {
    stopped_ = true;
    // An active event survives until the loop runs, unlike a break requested before it starts.
    for (auto& loop : loops_) event_active(loop->stop_event, 0, 0);
}

void HttpFront::deliver_late_replies() {
    for (auto& loop : loops_) {
        evconnlistener_disable(loop->listener);
        loop->thread = std::this_thread::get_id();
        event_base_loopexit(loop->base, &drain_time);
        event_base_dispatch(loop->base);
    }
}

void HttpFront::on_request(evhttp_request* request, void* raw_loop) {
    auto* loop = static_cast<Loop*>(raw_loop);
    char* peer = nullptr;
    ev_uint16_t peer_port = 0;
    evhttp_connection_get_peer(evhttp_request_get_connection(request), &peer, &peer_port);
    auto* exchange = new ReplySlot::Exchange{
        request,
        loop,
        {method_name(evhttp_request_get_command(request)), evhttp_request_get_uri(request),
         peer ? peer : ""},
        {}};
    loop->front->handler_(exchange->info, ReplySlot(exchange));
}

}  // namespace scored
