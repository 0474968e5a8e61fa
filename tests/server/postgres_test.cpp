// Several server processes on one PostgreSQL database, and the database going away under a
// running server. These run inside postgres_cluster.sh and are skipped elsewhere.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <fstream>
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

// The admin port a server process logged, -1 before it did.
int admin_port_of(const ServerProcess& server) {
    const std::string log = server.log(), said = "health and metrics on 127.0.0.1:";
    const size_t at = log.find(said);
    return at == std::string::npos ? -1 : std::atoi(log.c_str() + at + said.size());
}

// Every process of the test cluster: the postmaster and its children.
std::vector<pid_t> cluster_processes() {
    std::ifstream pid_file(std::string(std::getenv("QUORVANE_TEST_POSTGRES_DIR")) +
                           "/data/postmaster.pid");
    pid_t postmaster = 0;
    pid_file >> postmaster;
    std::vector<pid_t> pids = {postmaster};
    DIR* proc = opendir("/proc");
    while (dirent* entry = readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        // pid (command) state ppid ...: the command may hold spaces, so read after its ")".
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        pid_t parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
            parent == postmaster)
            pids.push_back(pid);
    }
    closedir(proc);
    return pids;
}

// Stops every process of the cluster (as a host that stops answering), and continues them
// when it ends, even when the test fails half-way.
class FrozenCluster {
public:
    FrozenCluster() : pids_(cluster_processes()) {
        for (const pid_t pid : pids_) kill(pid, SIGSTOP);
    }
    ~FrozenCluster() { thaw(); }
    void thaw() {
        for (const pid_t pid : pids_) kill(pid, SIGCONT);
        pids_.clear();
    }

private:
    std::vector<pid_t> pids_;
};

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
    // Each reading connection learns of the restart from its next statement, which fails; the
    // one after that connects again.
    HttpReply list;
    for (auto deadline = std::chrono::steady_clock::now() + 30s;
         (list = server.get("/main")).status != 200 && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(50ms);
    ASSERT_EQ(list.status, 200) << server.log();

    const std::vector<int> listed = listed_scores(list.body);
    const std::set<int> stored(listed.begin(), listed.end());
    EXPECT_TRUE(stored.contains(2'000'000));
    EXPECT_FALSE(stored.contains(1'000'000));
    ASSERT_GE(answered.size(), 20u);
    for (const int score : answered) EXPECT_TRUE(stored.contains(score)) << "answered write " << score << " lost";
}

TEST_F(PostgresSharedDatabase, StalledDatabaseFreezesNoLoopAndLosesNoAnsweredWrite) {
    const std::vector<std::string> options = {"--db-timeout", "2", "--admin-port", "0"};
    auto server = std::make_unique<ServerProcess>(dir, "stalled.log", db->location(), options);
    ASSERT_GT(server->port(), 0) << server->log();
    const int admin_port = admin_port_of(*server);
    ASSERT_GT(admin_port, 0) << server->log();
    ASSERT_EQ(server->get(write_target(100, "FIRST")).body, "stored\r\n");
    const std::string cached_list = server->get("/main").body;
    ASSERT_EQ(cached_list, "100\r\nFIRST\r\n1\r\n");
    ASSERT_EQ(server->get("/net_getsize.php?s=main").body, "1\r\n");

    FrozenCluster frozen;
    // Cached replies are still served, from every loop; what needs the database gets 503, each
    // within its deadline (the client waits far longer than the server may).
    constexpr int writers = 4;
    std::vector<HttpReply> write_replies(writers);
    std::vector<std::thread> threads;
    for (int i = 0; i < writers; ++i)
        threads.emplace_back([&, i] {
            write_replies[i] =
                testing::http_get(server->port(), write_target(200 + i, "FROZEN"), 30);
        });
    for (int i = 0; i < 3; ++i) {
        const HttpReply list = testing::http_get(server->port(), "/main", 30);
        EXPECT_EQ(list.status, 200);
        EXPECT_EQ(list.body, cached_list);
        EXPECT_EQ(testing::http_get(server->port(), "/net_getsize.php?s=main", 30).body, "1\r\n");
    }
    EXPECT_EQ(testing::http_get(server->port(), "/never_read", 30).status, 503);
    for (auto& thread : threads) thread.join();
    for (const HttpReply& reply : write_replies) EXPECT_EQ(reply.status, 503) << reply.body;
    // Each of the six cached replies is counted once, whenever its read gives up.
    std::string metrics;
    for (auto deadline = std::chrono::steady_clock::now() + 30s;
         metrics.find("scored_stale_replies_total 6\n") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(50ms))
        metrics = testing::http_get(admin_port, "/metrics").body;
    EXPECT_NE(metrics.find("scored_stale_replies_total 6\n"), std::string::npos) << metrics;

    // Stopping does not wait for the database for ever.
    const int status = server->signal_and_wait(SIGTERM, 30s);
    EXPECT_NE(status, -1) << "SIGTERM did not stop the server while the database hung";
    frozen.thaw();

    // Once the database answers again, the writes sent again are stored exactly once.
    server = std::make_unique<ServerProcess>(dir, "after.log", db->location(), options);
    ASSERT_GT(server->port(), 0) << server->log();
    for (int i = 0; i < writers; ++i) {
        HttpReply reply;
        for (auto deadline = std::chrono::steady_clock::now() + 30s;
             reply.status != 200 && std::chrono::steady_clock::now() < deadline;)
            reply = server->get(write_target(200 + i, "FROZEN"));
        EXPECT_EQ(reply.status, 200) << reply.body;
        EXPECT_EQ(db->query_int("SELECT count(*) FROM records WHERE list = 'main' AND score = " +
                                std::to_string(200 + i)),
                  1);
    }
}

}  // namespace
}  // namespace scored
