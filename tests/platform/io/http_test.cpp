// "http::" streams against a server the test runs on 127.0.0.1.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "io/http.h"
#include "kit/stream.h"

namespace kit {
namespace {

using namespace std::chrono_literals;

// A port on 127.0.0.1 where nothing listens.
int closed_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so bind lets the kernel pick a free one and getsockname reads back
    // which it was. The socket never listens and is closed before the number is returned, so a
    // connection to it is refused.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    EXPECT_TRUE(bound) << "no free port to close";
    return ntohs(address.sin_port);
}

// Runs a real server on its own thread for each test. Handlers run on the server's threads, so
// what they share with the test body (the seen values, the uploads and the release flag) is
// touched under mutex_.
class HttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests that need other limits call this again in their body; setting it here starts each
        // test from the same values.
        detail::set_http_timeouts(1000, 1000);
        server_.Get("/hello", [this](const httplib::Request& request, httplib::Response& response) {
            const std::lock_guard lock(mutex_);
            seen_version_ = request.version;
            seen_host_ = request.get_header_value("Host");
            // The \xE9 is a single Latin-1 byte, which the test expects back as UTF-8. The last
            // line has no line end, so reading it must also reach the end of the stream.
            response.set_content("hello\r\nw\xE9rld", "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("not here", "text/plain");
        });
        server_.Get("/empty", [](const httplib::Request&, httplib::Response& response) { response.status = 204; });
        server_.Get(R"(/sized/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(std::string(std::stoul(request.matches[1]), 'x'), "application/octet-stream");
        });
        server_.Get(R"(/chunked/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            // Chunked, so no length announces the size up front.
            const std::size_t total = std::stoul(request.matches[1]);
            // The provider is called again and again until done, and its own copy of sent carries
            // the progress between calls. A total of 100000 goes out as 65536 bytes and then
            // 34464.
            response.set_chunked_content_provider(
                "application/octet-stream", [total, sent = std::size_t{0}](std::size_t, httplib::DataSink& sink) mutable {
                    const std::string chunk(std::min<std::size_t>(64 * 1024, total - sent), 'y');
                    sent += chunk.size();
                    sink.write(chunk.data(), chunk.size());
                    if (sent == total) sink.done();
                    return true;
                });
        });
        server_.Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
            // Answers only when the test lets it, or after a long while so a missing timeout fails
            // the test instead of hanging it.
            std::unique_lock lock(mutex_);
            // Waiting gives up the mutex, so TearDown can take it to set release_. The predicate
            // guards against spurious wake-ups and against a release that came before the wait
            // began.
            released_.wait_for(lock, 10s, [this] { return release_; });
            response.set_content("late", "text/plain");
        });
        server_.Post(R"(/upload/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
            const std::lock_guard lock(mutex_);
            // Recorded before the status is chosen, so a refused upload is seen as well. The reply
            // text is the same for every status, which leaves the status alone to decide whether
            // the caller gets it.
            uploads_.push_back({request.target, request.version, request.get_header_value("Content-Type"), request.body});
            response.status = std::stoi(request.matches[1]);
            response.set_content("queued\r\n", "text/plain");
        });
        // Binding comes before the thread starts, so port_ is known to the test and is not written
        // while the server runs.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        // listen_after_bind blocks until the server is stopped, hence the thread. The loop below
        // gives it about a second (500 waits of 2 ms) to come up.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 500 && !server_.is_running(); ++i) std::this_thread::sleep_for(2ms);
        ASSERT_TRUE(server_.is_running());
    }

    void TearDown() override {
        {
            // The release must come before stop and join: a handler still waiting in /stall would
            // otherwise hold up the join for the rest of its ten seconds.
            const std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        server_.stop();
        // When an assertion in SetUp fails before the thread starts, TearDown still runs, and
        // joining a thread that was never started would throw.
        if (thread_.joinable()) thread_.join();
    }

    std::string url(const std::string& path) const { return "http::127.0.0.1:" + std::to_string(port_) + path; }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::string seen_version_, seen_host_;
    struct Upload {
        std::string target, version, content_type, body;
    };
    std::vector<Upload> uploads_;
};

TEST_F(HttpTest, OkBodyIsReadAsAStreamOfAnHttp10RequestWithHost) {
    const StreamRef stream = open_stream(url("/hello"));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(read_line(stream), "hello");
    EXPECT_EQ(read_line(stream), "w\u00e9rld");
    EXPECT_TRUE(stream_eof(stream));
    EXPECT_EQ(write_bytes(stream, "x", 1), 0u);

    const std::lock_guard lock(mutex_);
    EXPECT_EQ(seen_version_, "HTTP/1.0");
    EXPECT_EQ(seen_host_, "127.0.0.1:" + std::to_string(port_));
}

TEST_F(HttpTest, StatusAndSizeDecideWhetherTheStreamOpens) {
    const std::string limit = std::to_string(detail::http_body_limit);
    const std::string over = std::to_string(detail::http_body_limit + 1);
    // The limit itself is still accepted and one byte more is refused, both with a length
    // announced and without one. An empty 204 answer opens as a stream of no bytes, which differs
    // from no stream. The size counts only where the stream opens.
    const struct {
        std::string path;
        bool opens;
        std::size_t size;
    } cases[] = {
        {"/sized/" + limit, true, detail::http_body_limit},
        {"/sized/" + over, false, 0},
        {"/chunked/" + limit, true, detail::http_body_limit},
        {"/chunked/" + over, false, 0},
        {"/empty", true, 0},
        {"/missing", false, 0},
        {"/not-routed", false, 0},
    };
    for (const auto& c : cases) {
        const auto body = load_bytes(url(c.path));
        EXPECT_EQ(body.has_value(), c.opens) << c.path;
        if (body) {
            EXPECT_EQ(body->size(), c.size) << c.path;
        }
    }
}

TEST_F(HttpTest, UnreachableAndMalformedAddressesGiveNull) {
    const std::string unreachable = "http::127.0.0.1:" + std::to_string(closed_port()) + "/hello";
    // The last two addresses name no host, with and without a path.
    for (const std::string& address : {unreachable, std::string("http::"), std::string("http::/hello")})
        EXPECT_EQ(open_stream(address), nullptr) << address;
    // The same address opens for reading in another test, so it is the write flag that gives null
    // here.
    EXPECT_EQ(open_stream(url("/hello"), true, true), nullptr) << "replies are read-only";
}

TEST_F(HttpTest, PostSendsTheWholeBodyAndOnlyA2xxAnswerCounts) {
    detail::set_http_timeouts(10000, 30000);  // megabytes through a busy machine
    std::string every_byte;
    // All 256 values, among them NUL, CR and LF, show that the body is neither cut short nor has
    // its line ends translated.
    for (int i = 0; i < 256; ++i) every_byte += static_cast<char>(i);
    std::string big;
    while (big.size() < http_post_limit) big += every_byte;
    // The loop adds 256 bytes at a time and may overshoot, so the cut brings the body to exactly
    // the largest size allowed.
    big.resize(http_post_limit);
    const struct {
        std::string path, body;
        // The two flags differ for 413 and 500: the server receives those bodies, yet the caller
        // gets no reply.
        bool succeeds;
        bool sent;
    } cases[] = {
        {"/upload/200?f=list&n=A%20B", every_byte + "\r\n\n" + every_byte, true, true},
        {"/upload/202", big, true, true},
        {"/upload/200", "", true, true},
        {"/upload/413", "too much", false, true},
        {"/upload/500", "broken", false, true},
        {"/upload/200", big + "x", false, false},  // over the limit: refused unsent
    };
    for (const auto& c : cases) {
        // The lock lasts only for this lambda. Held across post_bytes, it would block the upload
        // handler, which needs the same mutex to answer.
        const std::size_t before = [this] {
            const std::lock_guard lock(mutex_);
            return uploads_.size();
        }();
        const auto reply = post_bytes(url(c.path), c.body);
        EXPECT_EQ(reply.has_value(), c.succeeds) << c.path;
        if (reply) {
            EXPECT_EQ(std::string(reply->begin(), reply->end()), "queued\r\n");
        }
        const std::lock_guard lock(mutex_);
        // Fatal on a mismatch, because back() below needs an entry that this very case added.
        ASSERT_EQ(uploads_.size(), before + (c.sent ? 1 : 0)) << c.path;
        if (!c.sent) continue;
        const Upload& seen = uploads_.back();
        // The target is compared with its query and its %20 still escaped, so the address must be
        // sent as written.
        EXPECT_EQ(seen.target, c.path);
        EXPECT_EQ(seen.version, "HTTP/1.0");
        EXPECT_EQ(seen.content_type, "application/octet-stream");
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole bodies; the sizes
        // are reported instead.
        EXPECT_TRUE(seen.body == c.body) << c.path << ": " << seen.body.size() << " of " << c.body.size() << " bytes";
    }
}

TEST_F(HttpTest, PostGoesOnlyToReachableHttpAddresses) {
    const std::string unreachable = "http::127.0.0.1:" + std::to_string(closed_port()) + "/upload/200";
    // The last address names the running server but lacks the "http::" prefix, so the empty upload
    // list below shows that the prefix is required.
    for (const std::string& address : {unreachable, std::string("http::"), std::string("http::/upload/200"),
                                       std::string("incbin::upload"), "127.0.0.1:" + std::to_string(port_) + "/upload/200"})
        EXPECT_FALSE(post_bytes(address, "body")) << address;
    const std::lock_guard lock(mutex_);
    EXPECT_TRUE(uploads_.empty());
}

TEST_F(HttpTest, StalledServerGivesNullAfterTheTimeout) {
    // Both limits are far below the ten seconds the handler may wait; with longer ones the late
    // answer would arrive and the stream would open.
    detail::set_http_timeouts(500, 300);
    EXPECT_EQ(open_stream(url("/stall")), nullptr);
}

}  // namespace
}  // namespace kit
