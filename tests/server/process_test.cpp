// The real quorvane-scored program as a child process: killed with SIGKILL in the middle of a
// write burst it loses no answered write, and SIGTERM stops it cleanly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "server_test_support.hpp"

extern char** environ;

namespace scored {
namespace {

using namespace std::chrono_literals;
using testing::http_get;
using testing::TempDir;

// A quorvane-scored child on a free loopback port; killed if the test ends early.
class ServerProcess {
public:
    ServerProcess(const TempDir& dir, const std::string& log_name) : log_path_(dir.file(log_name)) {
        std::vector<std::string> args = {QUORVANE_SCORED_PATH,
                                         "--port",
                                         "0",
                                         "--db",
                                         dir.file("scores.db"),
                                         "--top",
                                         "10000",
                                         "--writes-per-minute",
                                         "0",
                                         "--counter-per-minute",
                                         "0"};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_path_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        port_ = wait_for_port();
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }

    // Sends the signal and answers the exit status (-1 if it did not end within five seconds).
    int signal_and_wait(int signal) {
        kill(pid_, signal);
        for (auto deadline = std::chrono::steady_clock::now() + 5s;
             std::chrono::steady_clock::now() < deadline;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

    std::string log() const {
        std::ifstream in(log_path_);
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    // The program logs "listening on 127.0.0.1:PORT" once it accepts connections.
    int wait_for_port() const {
        const std::string listening = "listening on 127.0.0.1:";
        for (auto deadline = std::chrono::steady_clock::now() + 5s;
             pid_ > 0 && std::chrono::steady_clock::now() < deadline;) {
            const std::string text = log();
            if (const size_t at = text.find(listening); at != std::string::npos)
                return std::atoi(text.c_str() + at + listening.size());
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

    std::string log_path_;
    pid_t pid_ = -1;
    int port_ = -1;
};

TEST(ScoreServerProcess, KillDuringAWriteBurstLosesNoAnsweredWrite) {
    TempDir dir;
    std::mutex answered_mutex;
    std::vector<int> answered_scores;
    {
        ServerProcess server(dir, "first.log");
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

    ServerProcess restarted(dir, "second.log");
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
    ServerProcess server(dir, "server.log");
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
