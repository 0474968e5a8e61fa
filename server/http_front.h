#pragma once
// The HTTP side of the server, on libevent: a few event loops, each with its own listening
// socket on the same port (the kernel spreads new connections over them). A connection costs
// a socket and a little memory, never a thread, so slow or idle clients hold nobody up. Each
// request is handed to the handler on its loop's thread; the handler answers at once through
// the ReplySlot or keeps the slot and answers later from another thread.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct evhttp_request;

namespace scored {

struct HttpRequest {
    std::string method;
    std::string target;  // as sent: not decoded
    std::string client_address;
};

struct HttpReply {
    int status = 200;
    std::string body;
};

class HttpFront;

// The answer to one request: send() exactly once, from any thread.
class ReplySlot {
public:
    ReplySlot(ReplySlot&& other) noexcept;
    ReplySlot& operator=(ReplySlot&&) = delete;
    ~ReplySlot();  // an unanswered slot answers 500, so no connection is left hanging
    void send(HttpReply reply);

private:
    friend class HttpFront;
    struct Exchange;
    explicit ReplySlot(Exchange* exchange) : exchange_(exchange) {}
    Exchange* exchange_;
};

class HttpFront {
public:
    struct Settings {
        std::string address;
        int port = 0;             // 0 picks a free port
        int loops = 1;            // event loop threads
        int timeout_seconds = 5;  // a connection idle or stalled this long is closed
    };
    using Handler = std::function<void(const HttpRequest&, ReplySlot)>;
    // Called on a loop thread once a reply is handed to the connection.
    using Logger = std::function<void(const HttpRequest&, const HttpReply&)>;

    HttpFront(Settings settings, Handler handler, Logger logger);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Opens the listening sockets; answers the port, or -1.
    int bind();
    // Serves until stop().
    void run();
    // Safe from any thread, also before run().
    void stop();
    // After run(): stops accepting and delivers the replies sent meanwhile from other threads.
    void deliver_late_replies();

private:
    friend class ReplySlot;
    struct Loop;
    static void on_request(evhttp_request* request, void* loop);
    static void deliver(int, short, void* exchange);

    Settings settings_;
    Handler handler_;
    Logger logger_;
    std::vector<std::unique_ptr<Loop>> loops_;
    std::atomic<bool> stopped_ = false;
};

}  // namespace scored
