#pragma once
// A score server serving on a free loopback port from a thread of the test, for as long as the
// object lives.
#include <string>
#include <thread>

#include "score_server.h"
#include "server_test_support.h"

namespace scored {

class RunningServer {
public:
    explicit RunningServer(ServerConfig config) : server_(std::move(config)) {
        port_ = server_.bind();
        if (port_ > 0) thread_ = std::thread([this] { server_.run(); });
    }
    ~RunningServer() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    testing::HttpReply get(const std::string& target) const { return testing::http_get(port_, target); }
    int port() const { return port_; }
    int admin_port() const { return server_.admin_port(); }

private:
    ScoreServer server_;
    int port_ = -1;
    std::thread thread_;
};

}  // namespace scored
