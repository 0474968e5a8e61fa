#pragma once
// Attacks on a score server, all at once, for a bounded time, on loopback only: pipelined writes
// closed half-read, request heads that trickle in a byte at a time, many idle connections from
// many addresses (127.0.0.x: the whole 127/8 block is this machine), and a flood of malformed
// requests. Beside them a normal client keeps reading and writing and notes every answer and its
// latency. Shared by the hostile-client test and the benchmark that reports the latencies.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace scored::testing {

// A connection from the given loopback source address (127.0.0.x) to the port, or -1; with a
// `receive_buffer`, the kernel holds only about that many bytes the client has not read.
inline int connect_from(const std::string& source, int port, int receive_buffer = 0) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && receive_buffer > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    return fd;
}

// Reads until the peer closes or `timeout` passes; answers what arrived.
inline std::string read_until_closed(int fd, std::chrono::milliseconds timeout) {
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        received.append(buffer, static_cast<size_t>(n));
    }
    return received;
}

// One request on a fresh connection from `source`; answers the whole reply ("" when none came).
inline std::string exchange(const std::string& source, int port, const std::string& target,
                            std::chrono::milliseconds timeout) {
    const int fd = connect_from(source, port);
    if (fd < 0) return {};
    const std::string request = "GET " + target + " HTTP/1.1\r\nConnection: close\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply = read_until_closed(fd, timeout);
    close(fd);
    return reply;
}

struct NormalClientResult {
    int requests = 0;
    std::vector<std::string> failures;  // what went wrong, one line each
    std::vector<int> stored_scores;     // writes answered "stored"
    std::vector<double> latencies_ms;
};

class HostileClients {
public:
    struct Options {
        int port = 0;
        std::string list = "hostile";
        int idle_connections = 400;  // spread over idle_addresses
        int idle_addresses = 20;
        int trickling_connections = 30;
    };

    explicit HostileClients(Options options) : options_(std::move(options)) {}
    ~HostileClients() { stop(); }

    void start() {
        threads_.emplace_back([this] { pipelined_close(); });
        threads_.emplace_back([this] { trickle(); });
        threads_.emplace_back([this] { hold_idle(); });
        threads_.emplace_back([this] { flood_bad_requests(); });
    }
    void stop() {
        running_ = false;
        for (auto& thread : threads_) thread.join();
        threads_.clear();
    }

    // Trickling connections the server closed, and the longest any of them lived.
    int trickles_closed() const { return trickles_closed_; }
    double longest_trickle_seconds() const { return longest_trickle_ms_ / 1000.0; }

    // Reads and writes from 127.0.0.1 for `duration`, each checked against what the server
    // must answer.
    static NormalClientResult normal_client(int port, const std::string& list,
                                            std::chrono::seconds duration) {
        using Clock = std::chrono::steady_clock;
        NormalClientResult result;
        const auto end = Clock::now() + duration;
        for (int i = 0; Clock::now() < end; ++i) {
            const int score = 1'000'000 + i;
            struct Step {
                std::string target;
                std::string expected_start;
            };
            const Step steps[] = {
                {"/net_write.php?f=" + list + "&s=" + std::to_string(score) + "&n=NORMAL&l=1",
                 "HTTP/1.1 200 OK"},
                {"/" + list, "HTTP/1.1 200 OK"},
                {"/net_getsize.php?s=" + list, "HTTP/1.1 200 OK"},
            };
            for (const Step& step : steps) {
                const auto sent = Clock::now();
                const std::string reply =
                    exchange("127.0.0.1", port, step.target, std::chrono::seconds(30));
                result.latencies_ms.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                ++result.requests;
                if (!reply.starts_with(step.expected_start))
                    result.failures.push_back(step.target + " -> " +
                                              (reply.empty() ? "no reply" : reply.substr(0, 200)));
                else if (step.target.starts_with("/net_write") && reply.ends_with("\r\nstored\r\n"))
                    result.stored_scores.push_back(score);
            }
        }
        return result;
    }

private:
    void pipelined_close() {
        for (int round = 0; running_; ++round) {
            const int fd = connect_from("127.0.0.2", options_.port);
            if (fd < 0) continue;
            std::string requests;
            for (int i = 0; i < 20; ++i)
                requests += "GET /net_write.php?f=" + options_.list + "_pipe&s=" +
                            std::to_string(round * 20 + i) + "&n=PIPE&l=1 HTTP/1.1\r\n\r\n";
            send(fd, requests.data(), requests.size(), MSG_NOSIGNAL);
            char part[16];
            recv(fd, part, sizeof part, 0);
            if (round % 2) {  // every other one resets rather than closes
                const linger reset{1, 0};
                setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            }
            close(fd);
        }
    }

    void trickle() {
        using Clock = std::chrono::steady_clock;
        struct Trickler {
            int fd;
            Clock::time_point opened;
            bool open = true;
        };
        std::vector<Trickler> tricklers;
        for (int i = 0; i < options_.trickling_connections; ++i) {
            const int fd = connect_from("127.0.0.3", options_.port);
            if (fd < 0) continue;
            const std::string head = "GET /net_getsize.php?s=x HTTP/1.1\r\n";
            send(fd, head.data(), head.size(), MSG_NOSIGNAL);
            tricklers.push_back({fd, Clock::now()});
        }
        while (running_) {
            for (Trickler& t : tricklers) {
                if (!t.open) continue;
                char byte;
                const ssize_t n = recv(t.fd, &byte, 1, MSG_DONTWAIT);
                const bool closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) ||
                                    send(t.fd, "X", 1, MSG_NOSIGNAL) < 0;
                if (closed) {
                    t.open = false;
                    ++trickles_closed_;
                    const auto lived = std::chrono::duration_cast<std::chrono::milliseconds>(
                        Clock::now() - t.opened);
                    longest_trickle_ms_ = std::max<int64_t>(longest_trickle_ms_, lived.count());
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        for (Trickler& t : tricklers) close(t.fd);
    }

    void hold_idle() {
        std::vector<int> held;
        while (running_) {
            // Keep opening until the count is reached; the server may close or refuse some.
            while (running_ && static_cast<int>(held.size()) < options_.idle_connections) {
                const std::string source =
                    "127.0.0." + std::to_string(10 + static_cast<int>(held.size()) %
                                                         options_.idle_addresses);
                const int fd = connect_from(source, options_.port);
                if (fd < 0) break;
                held.push_back(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // Drop the ones the server closed, to open them again.
            std::erase_if(held, [](int fd) {
                char byte;
                const ssize_t n = recv(fd, &byte, 1, MSG_DONTWAIT);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) || n > 0) {
                    close(fd);
                    return true;
                }
                return false;
            });
        }
        for (const int fd : held) close(fd);
    }

    void flood_bad_requests() {
        const char* bad[] = {
            "GET /\x01 HTTP/1.1\r\n\r\n",
            "GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
            "GET /main HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello",
            "BREW /pot HTCPCP/1.0\r\n\r\n",
            "GET /net_write.php?%0D%0A=1&%0D%0A=2 HTTP/1.1\r\n\r\n",
        };
        for (size_t i = 0; running_; ++i) {
            const int fd = connect_from("127.0.0.5", options_.port);
            if (fd < 0) continue;
            const std::string request = bad[i % std::size(bad)];
            send(fd, request.data(), request.size(), MSG_NOSIGNAL);
            read_until_closed(fd, std::chrono::seconds(5));
            close(fd);
        }
    }

    Options options_;
    std::atomic<bool> running_ = true;
    std::vector<std::thread> threads_;
    std::atomic<int> trickles_closed_ = 0;
    std::atomic<int64_t> longest_trickle_ms_ = 0;
};

}  // namespace scored::testing
