// The database password never shows: not in errors, logs, help text or ps, whichever way it is
// given; and a --db value that is neither a file nor a PostgreSQL URL is refused unrepeated.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "child_program.h"
#include "fake_postgres.h"
#include "score_store.h"
#include "server_config.h"
#include "server_test_support.h"

namespace scored {
namespace {

using testing::ChildProgram;
using testing::FakePostgres;
using testing::TempDir;

const std::string secret = "Pa55-S3cr3t";

void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

TEST(Secrets, NoWayOfGivingThePasswordShowsIt) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string expected;  // part of the output, showing the right refusal happened
    };
    // Port 1 on loopback: nothing listens there, so connecting fails at once.
    const std::string unreachable = "postgresql://scored:" + secret + "@127.0.0.1:1/scores";
    const std::vector<Case> cases = {
        {{"--db=postgresql://u:" + secret + "@host/db"}, 2, "unknown option --db=..."},
        {{"--db", "postgresql://u@host/db", "postgresql://u:" + secret + "@host/db"}, 2,
         "unknown command (not shown)"},
        {{"--db", "postgressql://u:" + secret + "@host/db", "list", "main"}, 2, "--db takes"},
        {{"--db", "POSTGRESQL://u:" + secret + "@host/db"}, 2, "--db takes"},
        {{"--db", "host=127.0.0.1 user=u password=" + secret + " dbname=d", "list", "main"}, 2,
         "--db takes"},
        {{"--db", "postgresql://u:" + secret + "%zz@host/db"}, 2, "--db takes"},  // libpq quotes it
        {{"--db", unreachable + "?application_name=x&bogus=1"}, 2, "--db takes"},
        {{"--db", unreachable, "list", "main"}, 1, "cannot connect"},
        {{"--db", unreachable, "ban", "main", "name", "X"}, 1, "cannot connect"},
        {{"--db", "postgresql://scored@127.0.0.1:1/scores", "--db-password-file", "password",
          "list", "main"},
         1, "cannot connect"},
        {{"--db", unreachable, "--port", "0"}, 1, "cannot connect"},
        {{"--db", unreachable, "--help"}, 0, "--db-password-file FILE"},
        {{"--db-password-file", "missing", "list", "main"}, 2, "cannot read the password file"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file(dir.file("password"), secret + "\n");
        ChildProgram program(dir.file(""), c.args);
        const int status = program.wait_for_exit();
        const std::string output = program.output();
        const std::string shown = c.args.front() + " " + c.args.back();
        EXPECT_EQ(status, c.status) << shown << "\n" << output;
        EXPECT_NE(output.find(c.expected), std::string::npos) << shown << "\n" << output;
        EXPECT_EQ(output.find(secret.substr(0, 6)), std::string::npos) << shown << "\n" << output;
        // A refused location never becomes a file.
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir.file("")))
            files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"output", "password"})) << shown;
    }
}

TEST(Secrets, PasswordFileGoesToPostgresApartFromTheUrl) {
    TempDir dir;
    write_file(dir.file("password"), secret + "\nsecond line\n");
    FakePostgres postgres;
    ASSERT_GT(postgres.port(), 0);
    ChildProgram program(dir.file(""), {"--db", postgres.url("scored"), "--db-password-file",
                                        dir.file("password"), "list", "main"});
    ASSERT_TRUE(postgres.accept_client());
    EXPECT_EQ(postgres.ask_password(), secret);
    EXPECT_EQ(program.wait_for_exit(), 1);
    const std::string output = program.output();
    EXPECT_NE(output.find("password authentication failed"), std::string::npos) << output;
    EXPECT_EQ(output.find(secret), std::string::npos) << output;
}

TEST(Secrets, PasswordInTheUrlIsHiddenFromPsYetUsed) {
    TempDir dir;
    FakePostgres postgres;
    ASSERT_GT(postgres.port(), 0);
    ChildProgram program(dir.file(""),
                         {"--db", postgres.url("scored:" + secret), "list", "main"});
    // By the time it connects, the program has read its arguments and hidden the password.
    ASSERT_TRUE(postgres.accept_client());
    std::ifstream cmdline("/proc/" + std::to_string(program.pid()) + "/cmdline");
    const std::string shown{std::istreambuf_iterator<char>(cmdline), {}};
    EXPECT_NE(shown.find("postgresql://scored:" + std::string(secret.size(), '*') + "@127.0.0.1:"),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find(secret), std::string::npos) << shown;
    EXPECT_EQ(postgres.ask_password(), secret);
    EXPECT_EQ(program.wait_for_exit(), 1);
}

TEST(Secrets, HidingOverwritesEveryFormOfPasswordInPlace) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"postgresql://u:pw@h/db", "postgresql://u:**@h/db"},
        {"--db=postgres://u:pw@h:5432/db", "--db=postgres://u:**@h:5432/db"},
        {"postgresql://u@h/db?password=pw&sslmode=require",
         "postgresql://u@h/db?password=**&sslmode=require"},
        {"postgresql://u@h/db?sslpassword=pw", "postgresql://u@h/db?sslpassword=**"},
        {"host=h password='p w\\'x' dbname=d", "host=h password='******' dbname=d"},
        {"PASSWORD=pw user=u", "PASSWORD=** user=u"},
        {"postgressql://u:p@ss@h/db", "postgressql://u:****@h/db"},  // up to the last '@'
        {"postgresql://u@h/db", "postgresql://u@h/db"},
        {"scores.db", "scores.db"},
        {"list", "list"},
    };
    for (const auto& [argument, hidden] : cases) {
        std::string program = "quorvane-scored", copy = argument;
        char* argv[] = {program.data(), copy.data(), nullptr};
        hide_password_in_arguments(2, argv);
        EXPECT_EQ(std::string(argv[1]), hidden) << argument;
        EXPECT_EQ(program, "quorvane-scored");
    }
}

TEST(Secrets, OnlyFilePathsAndReadablePostgresUrlsAreLocations) {
    for (const char* good : {"scores.db", "/var/lib/quorvane/scores.db", "./a=b.db", "./c:d.db",
                             "data/scores.db", "postgresql://u@h/db", "postgres:///db?host=/run",
                             "postgresql://u:p@h:5432/db?sslmode=require"})
        EXPECT_TRUE(is_valid_location(good)) << good;
    for (const char* bad : {"", "postgresql://h/db?bogus=1",
                            "file:scores.db", "sqlite://scores.db", "host=h dbname=d",
                            "dbname=scores", "C:scores.db", " postgresql://u@h/db"})
        EXPECT_FALSE(is_valid_location(bad)) << bad;
}

}  // namespace
}  // namespace scored
