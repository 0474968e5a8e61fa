// One server per SQLite file: a second process is refused, the operator's commands are not.
#include <gtest/gtest.h>

#include <thread>

#include "child_program.h"
#include "running_server.h"
#include "server_process.h"
#include "sqlite_handle.h"

namespace scored {
namespace {

using testing::ChildProgram;
using testing::ServerProcess;
using testing::TempDir;

TEST(SqliteLock, ASecondServerOnTheSameFileIsRefused) {
    TempDir dir, second_dir;
    ServerProcess first(dir, "first.log", dir.file("scores.db"));
    ASSERT_GT(first.port(), 0) << first.log();
    ASSERT_EQ(first.get("/net_write.php?f=main&s=5&n=A&l=1").status, 200);

    // Another spelling of the same path finds the same lock.
    ChildProgram second(second_dir.file(""), {"--port", "0", "--db", dir.file("./scores.db")});
    EXPECT_EQ(second.wait_for_exit(), 1);
    EXPECT_NE(second.output().find("is in use by another quorvane-scored process"),
              std::string::npos)
        << second.output();

    // The operator's commands and the running server's readers go on.
    ChildProgram ban(second_dir.file(""),
                     {"--db", dir.file("scores.db"), "ban", "main", "name", "B"});
    EXPECT_EQ(ban.wait_for_exit(), 0) << ban.output();
    ChildProgram list(second_dir.file(""), {"--db", dir.file("scores.db"), "list", "main"});
    EXPECT_EQ(list.wait_for_exit(), 0) << list.output();
    EXPECT_NE(list.output().find("1 record(s) in main"), std::string::npos) << list.output();
    EXPECT_EQ(first.get("/net_write.php?f=main&s=6&n=B&l=1").status, 403);
    EXPECT_EQ(first.get("/main").body, "5\r\nA\r\n1\r\n");

    // Once the first one has stopped, the file is free again.
    ASSERT_EQ(first.signal_and_wait(SIGTERM), 0) << first.log();
    ServerProcess third(dir, "third.log", dir.file("scores.db"));
    EXPECT_GT(third.port(), 0) << third.log();
}

TEST(SqliteLock, AWriteWaitsForAnotherConnectionsLockAsLongAsTheDatabaseTimeout) {
    using namespace std::chrono_literals;
    TempDir dir;
    ServerConfig c;
    c.port = 0;
    c.database = dir.file("scores.db");
    c.verify_workers = 0;
    c.database_timeout_seconds = 10;
    RunningServer server(c);
    ASSERT_GT(server.port(), 0);

    Database other(c.database, Database::Mode::read_write, 1s);
    other.execute("BEGIN IMMEDIATE");
    testing::HttpReply reply;
    std::thread writer([&] {
        reply = testing::http_get(server.port(), "/net_write.php?f=main&s=5&n=A&l=1", 30);
    });
    // Held longer than the 5 s SQLite used to wait whatever --db-timeout said.
    std::this_thread::sleep_for(7s);
    other.execute("COMMIT");
    writer.join();
    EXPECT_EQ(reply.body, "stored\r\n");
    EXPECT_EQ(server.get("/main").body, "5\r\nA\r\n1\r\n");
}

}  // namespace
}  // namespace scored
