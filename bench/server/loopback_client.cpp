#include "loopback_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace bench {

LoopbackClient::LoopbackClient(int port) : port_(port) {}

LoopbackClient::~LoopbackClient() {
    disconnect();
}

bool LoopbackClient::connect_if_needed() {
    if (socket_ >= 0) return true;
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int on = 1;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // A failed socket() leaves -1, which connect() rejects too, so this one check covers both.
    if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        disconnect();
        return false;
    }
    return true;
}

void LoopbackClient::disconnect() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    // Bytes left from the old connection would otherwise be parsed as the start of the next reply.
    buffer_.clear();
}

int LoopbackClient::get(const std::string& target) {
    if (!connect_if_needed()) return 0;
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // MSG_NOSIGNAL turns a write to a connection the server has closed into an error return;
    // SIGPIPE would end the process. A partial send counts as a failure.
    if (::send(socket_, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
        disconnect();
        return 0;
    }
    // Read the head, then as many body bytes as Content-Length says.
    size_t head_end = std::string::npos;
    size_t body_length = 0;
    char chunk[8192];
    for (;;) {
        if (head_end == std::string::npos &&
            (head_end = buffer_.find("\r\n\r\n")) != std::string::npos) {
            head_end += 4;
            const size_t length_at = buffer_.find("Content-Length: ");
            if (length_at != std::string::npos && length_at < head_end)
                body_length = std::strtoul(buffer_.c_str() + length_at + 16, nullptr, 10);
        }
        // With a 120-byte head and Content-Length 500, this waits for 620 bytes; without that
        // header the body counts as empty.
        if (head_end != std::string::npos && buffer_.size() >= head_end + body_length) break;
        const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
        if (got <= 0) {
            disconnect();
            return 0;
        }
        buffer_.append(chunk, static_cast<size_t>(got));
    }
    // The status follows the nine characters of "HTTP/1.1 ".
    const int status = buffer_.size() > 12 ? std::atoi(buffer_.c_str() + 9) : 0;
    const bool closing = buffer_.substr(0, head_end).find("Connection: close") != std::string::npos;
    buffer_.erase(0, head_end + body_length);
    if (closing) disconnect();  // the server ends a connection after a number of requests
    return status;
}

}  // namespace bench
