// The real quorvane-scored program as a child process: killed with SIGKILL in the middle of a
// write burst it loses no answered write, and SIGTERM stops it cleanly.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>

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

}  // namespace
}  // namespace scored
