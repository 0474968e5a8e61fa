// The HTTP front under clients that try to make it hold memory or places: what it reports in its
// figures and answers on the wire, never how fast it does so.
#include "http_front.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <functional>
#include <thread>

#include "hostile_clients.h"

namespace scored {
namespace {

using namespace std::chrono_literals;
using testing::connect_from;

constexpr auto patience = 60s;  // for what must happen; a slow machine only takes longer

// A list reply as the score server sends it: 100 records of three lines.
const std::string& list_body() {
    static const std::string body = [] {
        std::string text;
        for (int i = 0; i < 100; ++i)
            text += std::to_string(900'000 - i) + "\r\nPLAYER_" + std::to_string(i) + "\r\n42\r\n";
        return text;
    }();
    return body;
}

// An HttpFront on a free loopback port, on threads of the test: GETs are answered the list,
// POSTs the size of their body.
class Front {
public:
    explicit Front(HttpFront::Settings settings)
        : front_(with_endpoint(std::move(settings)), answer,
                 [](const HttpRequest&, const HttpReply&, double) {}) {
        if (front_.bind()) thread_ = std::thread([this] { front_.run(); });
    }
    ~Front() {
        front_.stop();
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return front_.port(0); }
    const FrontStats& stats() const { return front_.stats(); }

private:
    static HttpFront::Settings with_endpoint(HttpFront::Settings settings) {
        settings.endpoints = {{"127.0.0.1", 0, false}};
        return settings;
    }
    static void answer(const HttpRequest& request, ReplySlot slot) {
        if (request.method == "POST")
            return slot.send({200, "got " + std::to_string(request.body.size()) + " bytes\r\n"});
        slot.send({200, list_body()});
    }

    HttpFront front_;
    std::thread thread_;
};

bool eventually(const std::function<bool()>& condition) {
    for (const auto deadline = std::chrono::steady_clock::now() + patience;
         std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(10ms))
        if (condition()) return true;
    return condition();
}

void send_all(int fd, const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

struct Reply {
    int status = 0;  // 0: the connection closed first
    std::string body;
};

// One reply, read byte-exact by its Content-Length, so the connection may carry on.
Reply read_reply(int fd) {
    std::string bytes;
    char c;
    while (!bytes.ends_with("\r\n\r\n")) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(patience / 1ms)) <= 0 || recv(fd, &c, 1, 0) != 1)
            return {};
        bytes += c;
    }
    const size_t length_at = bytes.find("Content-Length: ");
    Reply reply{std::atoi(bytes.c_str() + 9), {}};
    reply.body.resize(length_at == std::string::npos ? 0 : std::stoul(bytes.substr(length_at + 16)));
    for (size_t got = 0; got < reply.body.size();) {
        const ssize_t n = recv(fd, reply.body.data() + got, reply.body.size() - got, 0);
        if (n <= 0) return {};
        got += static_cast<size_t>(n);
    }
    return reply;
}

std::string post_head(size_t length) {
    return "POST /upload HTTP/1.1\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

// The client's side closed by the server: everything sent before is read, then the end.
bool closed_by_server(int fd) {
    for (char buffer[4096];;) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(patience / 1ms)) <= 0) return false;
        if (recv(fd, buffer, sizeof buffer, 0) <= 0) return true;
    }
}

// A client that sends 999 list reads at once, from a thread, as the kernel takes them; it
// reads nothing unless told to. Ends with its connection.
class Pipeliner {
public:
    Pipeliner(const std::string& source, int port)
        : fd_(connect_from(source, port, /*receive_buffer*/ 4096)) {
        std::string requests;
        for (int i = 0; i < 999; ++i) requests += "GET /list HTTP/1.1\r\n\r\n";
        sender_ = std::thread([this, requests] { send_all(fd_, requests); });
    }
    ~Pipeliner() {
        shutdown(fd_, SHUT_RDWR);
        sender_.join();
        close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_;
    std::thread sender_;
};

// 999 pipelined list reads from a client that reads its replies slower than the minimum rate,
// or not at all: the front stops reading its requests while its unsent output is over the
// bound, so its buffers stay small, and closes it once a window passes too slowly.
TEST(HttpFront, PipelinedReadsWaitForTheirOutputAndASlowReaderIsClosed) {
    struct Case {
        const char* reader;
        int bytes_per_half_second;
    };
    for (const Case& reader : {Case{"reads nothing", 0}, Case{"reads 2 KiB/s", 1024}}) {
        HttpFront::Settings settings;
        settings.idle_timeout_seconds = 1;
        settings.min_transfer_rate = 8192;
        Front front(settings);
        const Pipeliner client("127.0.0.1", front.port());

        ASSERT_TRUE(eventually([&] { return front.stats().output_pauses > 0; })) << reader.reader;
        // The connection's buffers: its read-ahead, and the output bound with a reply over it
        // (a buffer's capacity may double past what it holds).
        const int64_t bound =
            16 * 1024 + 2 * static_cast<int64_t>(HttpFront::max_unsent_output + list_body().size());
        int64_t most_buffered = 0;
        char buffer[1024];
        while (front.stats().stalled_writes == 0 && front.stats().open_connections > 0) {
            most_buffered = std::max<int64_t>(most_buffered, front.stats().buffered_bytes);
            if (reader.bytes_per_half_second > 0)
                recv(client.fd(), buffer, static_cast<size_t>(reader.bytes_per_half_second),
                     MSG_DONTWAIT);
            std::this_thread::sleep_for(500ms);
        }
        EXPECT_LE(most_buffered, bound) << reader.reader;
        EXPECT_EQ(front.stats().stalled_writes, 1) << reader.reader;
        EXPECT_TRUE(eventually([&] { return front.stats().open_connections == 0; }));
        EXPECT_EQ(front.stats().buffered_bytes, 0) << reader.reader;
    }
}

// 64 uploads at the largest size, answered, then the connections stay open and idle: their
// buffers are given back.
TEST(HttpFront, LargeBodiesGiveTheirMemoryBack) {
    HttpFront::Settings settings;
    settings.loops = 2;
    settings.max_body_bytes = 512 * 1024;
    Front front(settings);
    const std::string upload = post_head(512 * 1024) + std::string(512 * 1024, 'r');
    std::vector<int> connections;
    for (int i = 0; i < 64; ++i) {
        connections.push_back(connect_from("127.0.0." + std::to_string(10 + i % 8), front.port()));
        ASSERT_GE(connections.back(), 0);
        send_all(connections.back(), upload);
        const Reply reply = read_reply(connections.back());
        EXPECT_EQ(reply.status, 200) << i;
        EXPECT_EQ(reply.body, "got 524288 bytes\r\n") << i;
    }
    EXPECT_EQ(front.stats().open_connections, 64);
    EXPECT_EQ(front.stats().body_bytes_in_flight, 0);
    // A few hundred bytes each, where the bodies took 32 MiB.
    EXPECT_TRUE(eventually([&] { return front.stats().buffered_bytes < 64 * 1024; }))
        << front.stats().buffered_bytes;
    for (const int fd : connections) close(fd);
}

// 1,000 uploads that each stop 100 bytes short: the bodies being received never hold more than
// their budget, the rest are answered 503 at once, and the stalled ones are closed at the
// minimum rate, giving everything back.
TEST(HttpFront, UploadsLeftShortStayWithinTheBodyBudget) {
    constexpr size_t body_size = 512 * 1024, budget = 8 << 20;
    HttpFront::Settings settings;
    settings.loops = 2;
    settings.idle_timeout_seconds = 1;
    settings.max_body_bytes = body_size;
    settings.max_body_bytes_in_flight = budget;
    settings.max_connections_per_group = {2000, 2000, 2000};
    Front front(settings);
    const FrontStats& stats = front.stats();
    // Uploads whose head the front has taken or refused so far.
    auto decided = [&] {
        return stats.body_budget_refusals + stats.slow_bodies +
               stats.body_bytes_in_flight / static_cast<int64_t>(body_size);
    };

    const std::string body_but_100(body_size - 100, 'r');
    std::vector<int> uploads;
    int64_t most_buffered = 0;
    for (int i = 0; i < 1000; ++i) {
        uploads.push_back(connect_from("127.0.0.1", front.port()));
        ASSERT_GE(uploads.back(), 0);
        const int64_t refused_before = stats.body_budget_refusals;
        send_all(uploads.back(), post_head(body_size));
        ASSERT_TRUE(eventually([&] { return decided() == i + 1; })) << i;
        if (stats.body_budget_refusals > refused_before)
            EXPECT_EQ(read_reply(uploads.back()).status, 503) << i;
        else
            send_all(uploads.back(), body_but_100);
        most_buffered = std::max<int64_t>(most_buffered, stats.buffered_bytes);
    }
    EXPECT_LE(most_buffered, static_cast<int64_t>(budget + (1 << 20)));
    // Stalled 100 bytes short, each taken upload is closed once a window passes without its
    // minimum; that gives everything back.
    EXPECT_TRUE(eventually([&] { return stats.open_connections == 0; }));
    EXPECT_GE(stats.body_budget_refusals, 1);
    EXPECT_GE(stats.slow_bodies, static_cast<int64_t>(budget / body_size));
    EXPECT_EQ(stats.body_budget_refusals + stats.slow_bodies, 1000);
    EXPECT_EQ(stats.body_bytes_in_flight, 0);
    EXPECT_EQ(stats.buffered_bytes, 0);
    for (const int fd : uploads) close(fd);
}

// An honest upload that is merely slow (above the minimum rate) completes, however long it takes.
TEST(HttpFront, ASlowHonestUploadCompletes) {
    HttpFront::Settings settings;
    settings.head_timeout_seconds = 1;  // the body has its own deadline, not the head's
    settings.idle_timeout_seconds = 1;
    settings.min_transfer_rate = 256;
    settings.max_body_bytes = 512 * 1024;
    Front front(settings);
    const int fd = connect_from("127.0.0.1", front.port());
    ASSERT_GE(fd, 0);
    constexpr size_t body_size = 24 * 1024;
    send_all(fd, post_head(body_size));
    // 4 KiB every half second: 8 KiB/s, for three seconds.
    for (size_t sent = 0; sent < body_size; sent += 4096) {
        send_all(fd, std::string(4096, 'r'));
        std::this_thread::sleep_for(500ms);
    }
    const Reply reply = read_reply(fd);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "got 24576 bytes\r\n");
    EXPECT_EQ(front.stats().slow_bodies, 0);
    close(fd);
}

// A server full of connections: the newcomers take the places of the idle ones, never of the
// player whose upload is half sent nor of those in the middle of a head; the upload is answered.
TEST(HttpFront, AnUploadInProgressOutlastsNewcomers) {
    HttpFront::Settings settings;
    settings.loops = 2;
    settings.max_connections = 100;
    settings.max_body_bytes = 512 * 1024;
    Front front(settings);

    const int player = connect_from("127.0.0.1", front.port());
    ASSERT_GE(player, 0);
    send_all(player, post_head(512 * 1024) + std::string(256 * 1024, 'r'));
    ASSERT_TRUE(eventually([&] { return front.stats().body_bytes_in_flight == 512 * 1024; }));
    std::vector<int> idle;
    for (int i = 0; i < 20; ++i) idle.push_back(connect_from("127.0.1.1", front.port()));
    std::vector<int> newcomers;
    for (int i = 1; i <= 150; ++i) {
        newcomers.push_back(connect_from("127.0.2." + std::to_string(i), front.port()));
        send_all(newcomers.back(), "GET /list HTTP/1.1\r\nX-Half: ");
    }
    ASSERT_TRUE(eventually([&] {
        return front.stats().accepted == 171 &&
               front.stats().evicted + front.stats().refused_server_full == 71;
    })) << front.stats().accepted << " accepted";
    EXPECT_LE(front.stats().open_connections, 100);
    for (const int fd : idle) EXPECT_TRUE(closed_by_server(fd)) << "an idle connection made way";

    send_all(player, std::string(256 * 1024, 'r'));
    const Reply reply = read_reply(player);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "got 524288 bytes\r\n");
    for (const int fd : idle) close(fd);
    for (const int fd : newcomers) close(fd);
    close(player);
}

// A full server of connections stuck over their output bound (999 pipelined reads, none read):
// each newcomer takes the place of one of them and is answered.
TEST(HttpFront, StuckReadersMakeWayForNewcomers) {
    HttpFront::Settings settings;
    settings.loops = 2;
    settings.max_connections = 8;
    Front front(settings);
    std::vector<std::unique_ptr<Pipeliner>> stuck;
    for (int i = 0; i < 8; ++i) stuck.push_back(std::make_unique<Pipeliner>("127.0.4.1", front.port()));
    ASSERT_TRUE(eventually([&] { return front.stats().output_pauses >= 8; }));
    // Kept alive, so each newcomer needs a place of its own; a stuck connection goes before an
    // idle one.
    // A stuck connection whose output the kernel just took more of is briefly under its bound
    // and no candidate: a newcomer refused (503) at that moment comes again.
    std::vector<int> newcomers;
    for (int i = 1; i <= 8; ++i) {
        int status = 0;
        EXPECT_TRUE(eventually([&] {
            const int fd = connect_from("127.0.5." + std::to_string(i), front.port());
            send_all(fd, "GET /list HTTP/1.1\r\n\r\n");
            status = read_reply(fd).status;
            if (status != 200) return close(fd), false;
            newcomers.push_back(fd);
            return true;
        })) << "newcomer " << i << " last answered " << status;
    }
    EXPECT_EQ(front.stats().evicted, 8);
    for (const auto& client : stuck) EXPECT_TRUE(closed_by_server(client->fd()));
    for (const int fd : newcomers) close(fd);
}

// --max-connections is one count across the loops: 16 keep-alive clients from different
// addresses against a limit of 8 leave 8 open, however many loops serve them.
TEST(HttpFront, TheConnectionLimitHoldsAcrossLoops) {
    for (const int loops : {1, 2, 4}) {
        HttpFront::Settings settings;
        settings.loops = loops;
        settings.max_connections = 8;
        Front front(settings);
        std::vector<int> clients;
        for (int i = 1; i <= 16; ++i) {
            clients.push_back(connect_from("127.0.3." + std::to_string(i), front.port()));
            send_all(clients.back(), "GET /list HTTP/1.1\r\n\r\n");
            read_reply(clients.back());  // 200, or 503 when none could make way
        }
        EXPECT_EQ(front.stats().open_connections, 8) << loops << " loops";
        int still_served = 0;
        for (const int fd : clients) {
            send_all(fd, "GET /list HTTP/1.1\r\n\r\n");
            still_served += read_reply(fd).status == 200;
            close(fd);
        }
        EXPECT_EQ(still_served, 8) << loops << " loops";
        EXPECT_EQ(front.stats().evicted + front.stats().refused_server_full, 8) << loops << " loops";
    }
}

}  // namespace
}  // namespace scored
