// The real quorvane-scored program as a child process: killed with SIGKILL in the middle of a
// write burst it loses no answered write, and SIGTERM stops it cleanly.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "hostile_clients.h"
#include "server_process.h"

namespace scored {
namespace {

using namespace std::chrono_literals;
using testing::http_get;
using testing::ServerProcess;
using testing::TempDir;

TEST(ScoreServerProcess, KillDuringAWriteBurstLosesNoAnsweredWrite) {
    TempDir dir;
    std::mutex answered_mutex;
    std::vector<int> answered_scores;
    {
        ServerProcess server(dir, "first.log", dir.file("scores.db"));
        ASSERT_GT(server.port(), 0) << server.log();
        std::atomic<bool> killed = false;
        std::vector<std::thread> writers;
        for (int w = 0; w < 6; ++w)
            writers.emplace_back([&, w] {
                for (int i = 0; !killed && i < 100'000; ++i) {
                    const int score = w * 100'000 + i;
                    const auto reply = http_get(
                        server.port(), "/net_write.php?f=burst&s=" + std::to_string(score) +
                                           "&n=W" + std::to_string(w) + "&l=1");
                    if (reply.status == 200) {
                        std::lock_guard lock(answered_mutex);
                        answered_scores.push_back(score);
                    }
                }
            });
        // Kill once a good number of writes were answered, while the writers keep going.
        for (auto deadline = std::chrono::steady_clock::now() + 5s;
             std::chrono::steady_clock::now() < deadline;) {
            {
                std::lock_guard lock(answered_mutex);
                if (answered_scores.size() >= 300) break;
            }
            std::this_thread::sleep_for(1ms);
        }
        const int status = server.signal_and_wait(SIGKILL);
        killed = true;
        for (auto& writer : writers) writer.join();
        ASSERT_TRUE(WIFSIGNALED(status)) << "the server must die mid-burst, not end on its own";
    }
    ASSERT_GE(answered_scores.size(), 300u);

    ServerProcess restarted(dir, "second.log", dir.file("scores.db"));
    ASSERT_GT(restarted.port(), 0) << restarted.log();
    const std::string list = http_get(restarted.port(), "/burst").body;
    std::set<int> stored;
    for (size_t at = 0; at < list.size();) {
        stored.insert(std::stoi(list.substr(at)));
        for (int line = 0; line < 3; ++line) at = list.find('\n', at) + 1;
    }
    for (int score : answered_scores)
        EXPECT_TRUE(stored.contains(score)) << "answered write " << score << " lost";
}

TEST(ScoreServerProcess, SigtermStopsCleanly) {
    TempDir dir;
    ServerProcess server(dir, "server.log", dir.file("scores.db"));
    ASSERT_GT(server.port(), 0) << server.log();
    ASSERT_EQ(http_get(server.port(), "/net_counter.php?f=quorvane.cnt").body, "1\r\n");
    const int status = server.signal_and_wait(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string log = server.log();
    EXPECT_NE(log.find("GET /net_counter.php?f=quorvane.cnt 200"), std::string::npos) << log;
    EXPECT_NE(log.find("stopped"), std::string::npos) << log;
}

// Pipelined writes, part of the first reply read, then the connection closed or reset: the
// replies still to come go to a dead socket, which must cost the server nothing.
TEST(ScoreServerProcess, ClientsClosingMidPipelineDoNotStopIt) {
    TempDir dir;
    ServerProcess server(dir, "server.log", dir.file("scores.db"));
    ASSERT_GT(server.port(), 0) << server.log();
    for (int round = 0; round < 20; ++round) {
        const int fd = testing::connect_from("127.0.0.1", server.port());
        ASSERT_GE(fd, 0);
        std::string requests;
        for (int i = 0; i < 10; ++i)
            requests += "GET /net_write.php?f=pipe&s=" + std::to_string(round * 10 + i) +
                        "&n=P&l=1 HTTP/1.1\r\n\r\n";
        send(fd, requests.data(), requests.size(), MSG_NOSIGNAL);
        char part[16];
        recv(fd, part, sizeof part, 0);
        if (round % 2) {
            const linger reset{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
        close(fd);
    }
    EXPECT_EQ(http_get(server.port(), "/net_counter.php?f=alive").body, "1\r\n") << server.log();
    EXPECT_EQ(server.signal_and_wait(SIGTERM), 0) << "the server ended before it was stopped";
}

// Every refusal the front answers itself is logged with its reason, the same one from the same
// client once per interval however often it comes (its repeats counted in one later line).
TEST(ScoreServerProcess, EachKindOfRefusalIsLoggedOnce) {
    TempDir dir;
    ServerProcess server(dir, "server.log", dir.file("scores.db"),
                         {"--max-connections-per-address", "8", "--max-replay-kib", "1",
                          // the eight held connections must outlast a busy machine
                          "--timeout", "60"});
    ASSERT_GT(server.port(), 0) << server.log();
    struct Refusal {
        std::string request;
        std::string line;  // what the log says after the client's address
    };
    const Refusal refusals[] = {
        {"GET /main HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         "refused 400: Transfer-Encoding is not accepted"},
        {"GET /main HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello",
         "refused 400: a GET request carries no body"},
        {"GET /main HTTP/1.1\r\nX-A: b\r\n c\r\n\r\n", "refused 400: folded or empty header line"},
        {"GET /main HTTP/1.1\r\nX-A: " + std::string(9000, 'a') + "\r\n\r\n",
         "refused 400: request head too large"},
        {"POST /net_replay.php HTTP/1.1\r\nContent-Length: 2048\r\n\r\n",
         "refused 413: request body too large"},
    };
    for (const Refusal& refusal : refusals)
        for (int i = 0; i < 3; ++i) {
            const int fd = testing::connect_from("127.0.0.1", server.port());
            send(fd, refusal.request.data(), refusal.request.size(), MSG_NOSIGNAL);
            EXPECT_TRUE(testing::read_until_closed(fd, 30s).starts_with("HTTP/1.1 4"))
                << refusal.line;
            close(fd);
        }
    // Eight connections from an address that may hold eight, then three more. Each of the
    // eight is answered before the next comes: the loops accept side by side, so connections
    // that arrive together may be admitted in any order.
    std::vector<int> held;
    for (int i = 0; i < 8; ++i) {
        held.push_back(testing::connect_from("127.0.0.7", server.port()));
        const std::string request = "GET /net_getsize.php?s=held HTTP/1.1\r\n\r\n";
        send(held.back(), request.data(), request.size(), MSG_NOSIGNAL);
        char status[12] = {};
        pollfd answered{held.back(), POLLIN, 0};
        ASSERT_TRUE(poll(&answered, 1, 30'000) == 1 &&
                    recv(held.back(), status, sizeof status, MSG_WAITALL) == sizeof status &&
                    std::string(status, sizeof status) == "HTTP/1.1 200")
            << "connection " << i << " of eight was not admitted";
    }
    for (int i = 0; i < 3; ++i) {
        const int fd = testing::connect_from("127.0.0.7", server.port());
        EXPECT_TRUE(testing::read_until_closed(fd, 30s).starts_with("HTTP/1.1 429"));
        close(fd);
    }
    for (const int fd : held) close(fd);

    std::vector<std::pair<std::string, std::string>> expected;
    for (const Refusal& refusal : refusals) expected.emplace_back("127.0.0.1 ", refusal.line);
    expected.emplace_back("127.0.0.7 ", "refused 429: too many connections from this address");
    for (const auto& [client, line] : expected) {
        // Lines reach the log within a moment; the count of the repeats only once the
        // interval has ended, if the test took that long.
        std::string log;
        for (auto deadline = std::chrono::steady_clock::now() + 30s;
             std::chrono::steady_clock::now() < deadline &&
             (log = server.log()).find(client + line + "\n") == std::string::npos;)
            std::this_thread::sleep_for(20ms);
        int first = 0, counts = 0;
        std::istringstream lines(log);
        for (std::string text; std::getline(lines, text);) {
            if (text.ends_with(" " + client + line)) ++first;
            if (text.find(" " + client + line + " (") != std::string::npos) {
                ++counts;
                EXPECT_NE(text.find("(2 more in the last "), std::string::npos) << text;
            }
        }
        EXPECT_EQ(first, 1) << line << "\n" << log;
        EXPECT_LE(counts, 1) << line << "\n" << log;
    }
}

// Only this process's own loops share its port, and SIGHUP moves the log to a fresh file.
TEST(ScoreServerProcess, KeepsItsPortToItselfAndReopensItsLogOnSighup) {
    TempDir dir;
    const std::string log_file = dir.file("requests.log");
    ServerProcess server(dir, "server.log", dir.file("scores.db"), {"--log-file", log_file});
    ASSERT_GT(server.port(), 0) << server.log();

    ServerProcess second(dir, "second.log", dir.file("other.db"),
                         {"--port", std::to_string(server.port())});
    EXPECT_EQ(second.port(), -1);
    EXPECT_EQ(second.signal_and_wait(0, 30s), 1 << 8) << second.log();

    ASSERT_EQ(http_get(server.port(), "/net_counter.php?f=before").status, 200);
    std::filesystem::rename(log_file, log_file + ".1");
    kill(server.pid(), SIGHUP);
    // The first request after the signal may still land in the old file; keep asking until
    // one shows in the new one.
    bool reopened = false;
    for (auto deadline = std::chrono::steady_clock::now() + 30s;
         !reopened && std::chrono::steady_clock::now() < deadline;) {
        ASSERT_EQ(http_get(server.port(), "/net_counter.php?f=after").status, 200);
        std::this_thread::sleep_for(100ms);
        std::ifstream in(log_file);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        reopened = text.find("f=after") != std::string::npos;
    }
    EXPECT_TRUE(reopened);
    std::ifstream old(log_file + ".1");
    const std::string old_text{std::istreambuf_iterator<char>(old), {}};
    EXPECT_NE(old_text.find("f=before"), std::string::npos);
}

}  // namespace
}  // namespace scored
