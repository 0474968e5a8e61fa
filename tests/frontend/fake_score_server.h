// A stand-in score server on a free loopback port: it answers the counter, size and write requests,
// serves the list "/list" and a replay download with bodies the test sets, takes replay uploads, and keeps every request
// it saw. FakeServerFrontEnd makes it the game's score server.
#pragma once

#include <httplib.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "front_end_fixture.h"

namespace front_end_test {

struct SeenRequest {
    std::string method, target, content_type, body;
};

class FakeScoreServer {
public:
    FakeScoreServer() {
        server_.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            seen_.push_back({req.method, req.target, "", ""});
            if (req.path == "/net_counter.php") {
                res.set_content("42\r\n", "text/plain");
            } else if (req.path == "/list") {
                res.set_content(list_body_, "text/plain");
            } else if (req.path == "/net_replay.php") {
                if (replay_) res.set_content(*replay_, "application/octet-stream");
                else res.status = 404;
            } else if (req.path.rfind("/net_", 0) == 0) {
                res.set_content("1\r\n", "text/plain");
            } else {
                res.status = 404;
            }
        });
        server_.Post("/net_replay.php", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            seen_.push_back({req.method, req.target, req.get_header_value("Content-Type"), req.body});
            res.set_content("queued\r\n", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~FakeScoreServer() {
        server_.stop();
        thread_.join();
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string base_url() const { return "http::" + address(); }
    void set_list(std::string body) {
        std::lock_guard lock(mutex_);
        list_body_ = std::move(body);
    }
    // The replay bytes a download gets; none: 404.
    void set_replay(std::optional<std::string> bytes) {
        std::lock_guard lock(mutex_);
        replay_ = std::move(bytes);
    }
    std::vector<SeenRequest> requests() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::string list_body_;
    std::optional<std::string> replay_;
    std::vector<SeenRequest> seen_;
    int port_ = 0;
};

// The front end with the stand-in server as its score server and "list" as its online list.
class FakeServerFrontEnd : public FrontEnd {
protected:
    void SetUp() override {
        FrontEnd::SetUp();
        setenv("QUORVANE_SCORE_SERVER", server.address().c_str(), 1);
        setenv("QUORVANE_SCORE_LIST", "list", 1);
    }
    void TearDown() override {
        unsetenv("QUORVANE_SCORE_LIST");
        FrontEnd::TearDown();
    }

    FakeScoreServer server;
};

}  // namespace front_end_test
