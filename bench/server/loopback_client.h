#pragma once
// A minimal keep-alive HTTP/1.1 client for the load benchmark: blocking socket calls only, so
// the load generator takes as little of the shared CPU as possible.
#include <string>

namespace bench {

class LoopbackClient {
public:
    explicit LoopbackClient(int port);
    ~LoopbackClient();
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    // Sends GET target to 127.0.0.1 and answers the reply's status (0 on a connection failure).
    int get(const std::string& target);

private:
    bool connect_if_needed();
    void disconnect();

    int port_;
    int socket_ = -1;
    std::string buffer_;
};

}  // namespace bench
