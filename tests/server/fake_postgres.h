#pragma once
// Just enough of a PostgreSQL server on a loopback port to see what a client sends as its
// password: it takes the start-up message, asks for the password in clear text, then refuses
// the login. Clients must connect with sslmode=disable and gssencmode=disable.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace scored::testing {

class FakePostgres {
public:
    FakePostgres() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            listen(listener_, 4) == 0 &&
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~FakePostgres() {
        if (client_ >= 0) close(client_);
        close(listener_);
    }
    FakePostgres(const FakePostgres&) = delete;
    FakePostgres& operator=(const FakePostgres&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& user_info) const {
        return "postgresql://" + user_info + "@127.0.0.1:" + std::to_string(port_) +
               "/scores?sslmode=disable&gssencmode=disable";
    }

    // Waits for a client and reads its start-up message; false when none came.
    bool accept_client() {
        if (!readable(listener_)) return false;
        client_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        std::string startup;
        return client_ >= 0 && read_message(startup);
    }

    // Asks the client for its password and answers it; the login is then refused.
    std::optional<std::string> ask_password() {
        static const char ask_clear_text[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3};
        std::string reply;
        if (!send_all(std::string(ask_clear_text, sizeof ask_clear_text)) || !read_type('p') ||
            !read_message(reply))
            return std::nullopt;
        const std::string error = std::string("SFATAL") + '\0' + "C28P01" + '\0' +
                                  "Mpassword authentication failed" + '\0' + '\0';
        send_all("E" + big_endian(static_cast<uint32_t>(error.size() + 4)) + error);
        return reply.substr(0, reply.find('\0'));
    }

private:
    static bool readable(int fd) {
        pollfd entry{fd, POLLIN, 0};
        return poll(&entry, 1, /*ms*/ 30'000) == 1;
    }
    static std::string big_endian(uint32_t value) {
        const uint32_t network = htonl(value);
        return std::string(reinterpret_cast<const char*>(&network), sizeof network);
    }
    bool read_exactly(char* data, size_t size) {
        for (size_t got = 0; got < size;) {
            if (!readable(client_)) return false;
            const ssize_t n = recv(client_, data + got, size - got, 0);
            if (n <= 0) return false;
            got += static_cast<size_t>(n);
        }
        return true;
    }
    bool read_type(char expected) {
        char type = 0;
        return read_exactly(&type, 1) && type == expected;
    }
    // A length-prefixed message body.
    bool read_message(std::string& body) {
        uint32_t length = 0;
        if (!read_exactly(reinterpret_cast<char*>(&length), sizeof length)) return false;
        length = ntohl(length);
        if (length < 4 || length > 10'000) return false;
        body.resize(length - 4);
        return read_exactly(body.data(), body.size());
    }
    bool send_all(const std::string& bytes) {
        return send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }

    int listener_ = -1;
    int client_ = -1;
    int port_ = -1;
};

}  // namespace scored::testing
