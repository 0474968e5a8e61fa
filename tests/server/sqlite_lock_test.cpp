// One server per SQLite file: a second process is refused, the operator's commands are not.
#include <gtest/gtest.h>

#include "child_program.h"
#include "server_process.h"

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

}  // namespace
}  // namespace scored
