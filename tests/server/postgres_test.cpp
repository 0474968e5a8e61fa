// Several server processes on one PostgreSQL database, and the database going away under a
// running server. These run inside postgres_cluster.sh and are skipped elsewhere.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "server_process.h"
#include "test_database.h"

namespace scored {
namespace {

using namespace std::chrono_literals;
using testing::HttpReply;
using testing::ServerProcess;
using testing::TempDir;
using testing::TestDatabase;

std::string write_target(int score, const std::string& name) {
    return "/net_write.php?f=main&s=" + std::to_string(score) + "&n=" + name + "&l=1";
}

// The scores of a list reply, in order.
std::vector<int> listed_scores(const std::string& body) {
    std::vector<int> scores;
    for (size_t at = 0; at < body.size();) {
        scores.push_back(std::stoi(body.substr(at)));
        for (int line = 0; line < 3; ++line) at = body.find('\n', at) + 1;
    }
    return scores;
}

class PostgresSharedDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::postgres_cluster_url())
            GTEST_SKIP() << "needs the cluster of tests/server/postgres_cluster.sh";
        db = std::make_unique<TestDatabase>(dir);
    }
    // Stops or starts the cluster through the script that made it.
    static void cluster(const char* action) {
        const std::string command = std::string(QUORVANE_POSTGRES_CLUSTER_SCRIPT) + " " + action;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    TempDir dir;
    std::unique_ptr<TestDatabase> db;
};

TEST_F(PostgresSharedDatabase, TwoServersServeOneListAndOneCounter) {
    ServerProcess first(dir, "first.log", db->location());
    ServerProcess second(dir, "second.log", db->location());
    ASSERT_GT(first.port(), 0) << first.log();
    ASSERT_GT(second.port(), 0) << second.log();

    // Read through the second first, so its cache holds the old list.
    EXPECT_EQ(second.get("/main").body, "");
    ASSERT_EQ(first.get(write_target(500, "ONE")).body, "stored\r\n");
    EXPECT_EQ(second.get("/main").body, "500\r\nONE\r\n1\r\n");
    EXPECT_EQ(second.get("/net_getsize.php?s=main").body, "1\r\n");

    // The same records sent to both servers at once are stored once; every counter hit counts.
    constexpr int records = 60, hits_per_client = 40;
    std::mutex mutex;
    std::multiset<std::string> write_answers;
    std::set<std::string> counter_answers;
    std::vector<std::thread> clients;
    for (const ServerProcess* server : {&first, &second, &first, &second})
        clients.emplace_back([&, server] {
            for (int i = 0; i < std::max(records, hits_per_client); ++i) {
                const HttpReply write =
                    i < records ? server->get(write_target(i, "SAME")) : HttpReply{200, "none"};
                const HttpReply hit = i < hits_per_client
                                          ? server->get("/net_counter.php?f=quorvane.cnt")
                                          : HttpReply{200, "none"};
                std::lock_guard lock(mutex);
                if (i < records) write_answers.insert(std::to_string(write.status) + write.body);
                if (i < hits_per_client) counter_answers.insert(hit.body);
            }
        });
    for (auto& client : clients) client.join();
    EXPECT_EQ(write_answers.count("200stored\r\n"), size_t{records});
    EXPECT_EQ(write_answers.count("200already stored\r\n"), size_t{3 * records});
    EXPECT_EQ(counter_answers.size(), size_t{4 * hits_per_client}) << "a total told twice";
    EXPECT_EQ(first.get("/net_counter.php?f=quorvane.cnt").body,
              std::to_string(4 * hits_per_client + 1) + "\r\n");
    EXPECT_EQ(second.get("/net_getsize.php?s=main").body, std::to_string(records + 1) + "\r\n");
    EXPECT_EQ(first.get("/main").body, second.get("/main").body);
}

TEST_F(PostgresSharedDatabase, DatabaseRestartGives503MeanwhileAndLosesNoAnsweredWrite) {
    ServerProcess server(dir, "server.log", db->location());
    ASSERT_GT(server.port(), 0) << server.log();

    std::mutex mutex;
    std::vector<int> answered;
    std::atomic<bool> writing = true;
    std::thread writer([&] {
        for (int score = 0; writing; ++score)
            if (server.get(write_target(score, "W")).status == 200) {
                std::lock_guard lock(mutex);
                answered.push_back(score);
            }
    });
    auto answered_count = [&] {
        std::lock_guard lock(mutex);
        return answered.size();
    };
    for (auto deadline = std::chrono::steady_clock::now() + 10s;
         answered_count() < 20 && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(10ms);

    cluster("stop");
    EXPECT_EQ(server.get("/main").status, 503);
    EXPECT_EQ(server.get(write_target(1'000'000, "DOWN")).status, 503);
    EXPECT_EQ(server.get("/net_counter.php?f=quorvane.cnt").status, 503);
    cluster("start");

    bool recovered = false;
    for (auto deadline = std::chrono::steady_clock::now() + 30s;
         !recovered && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(50ms))
        recovered = server.get(write_target(2'000'000, "BACK")).status == 200;
    writing = false;
    writer.join();
    ASSERT_TRUE(recovered) << server.log();

    const std::vector<int> listed = listed_scores(server.get("/main").body);
    const std::set<int> stored(listed.begin(), listed.end());
    EXPECT_TRUE(stored.contains(2'000'000));
    EXPECT_FALSE(stored.contains(1'000'000));
    ASSERT_GE(answered.size(), 20u);
    for (const int score : answered) EXPECT_TRUE(stored.contains(score)) << "answered write " << score << " lost";
}

}  // namespace
}  // namespace scored
