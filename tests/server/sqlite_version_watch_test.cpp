// The data version the reply cache trusts: every commit, by any connection of any process, is
// seen by the very next read, from any thread, while reads between commits leave SQLite alone.
#include "sqlite_version_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "child_program.h"
#include "score_store.h"
#include "server_test_support.h"

namespace scored {
namespace {

using namespace std::chrono_literals;
using testing::ChildProgram;
using testing::TempDir;

// Each kind of commit gets the same round: settle, prove that repeated reads cost no SQLite query,
// commit, then read once with no retry or pause. The entries run in order and build on each other.
TEST(SqliteVersionWatch, EveryCommitIsSeenAtOnceAndOnlyACommitAsksSqlite) {
    TempDir dir;
    const std::string path = dir.file("scores.db");
    const auto server = open_store(path, StoreRole::writer, Sync::normal);
    SqliteVersionWatch watch(path, 1s);
    Database other(path, Database::Mode::read_write, 5s);

    struct Commit {
        const char* by;
        std::function<void()> run;
    };
    // A DELETE that matches no row changes nothing and would leave the version as it was, so the
    // record written first gives the second entry its row, and the ban on EVE gives the last entry
    // its own.
    const std::vector<Commit> commits = {
        {"the server's own writer",
         [&] {
             const Write write = RecordWrite{"main", "A", 5, 1, ""};
             server->apply({&write});
         }},
        {"another connection of this process",
         [&] { other.execute("DELETE FROM records"); }},
        {"an operator's command in another process",
         [&] {
             ChildProgram ban(dir.file(""), {"--db", path, "ban", "main", "name", "EVE"});
             ASSERT_EQ(ban.wait_for_exit(), 0) << ban.output();
         }},
        {"a checkpoint that restarts the log, then a commit",
         [&] {
             // TRUNCATE copies the log into the database and cuts it to zero bytes, so the DELETE
             // after it is written at the start of the log again.
             other.execute("PRAGMA wal_checkpoint(TRUNCATE)");
             other.execute("DELETE FROM bans");
         }},
    };
    int64_t version = watch.data_version();
    for (const Commit& commit : commits) {
        SCOPED_TRACE(commit.by);
        // Reads just after a commit may still need SQLite, so this first loop runs before the
        // counter is sampled.
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(watch.data_version(), version);
        const int64_t asked = watch.sqlite_reads();
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(watch.data_version(), version);
        EXPECT_EQ(watch.sqlite_reads(), asked) << "reads between commits asked SQLite";

        commit.run();
        const int64_t next = watch.data_version();
        EXPECT_NE(next, version);
        version = next;
    }
}

TEST(SqliteVersionWatch, ReadersOnManyThreadsNeverMissACommitOrGoBack) {
    TempDir dir;
    const std::string path = dir.file("scores.db");
    Database writer(path, Database::Mode::create, 5s);
    writer.execute("PRAGMA journal_mode=WAL; CREATE TABLE t(x)");
    SqliteVersionWatch watch(path, 5s);

    std::atomic<bool> done = false;
    std::atomic<int> went_back = 0;
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
        readers.emplace_back([&] {
            int64_t last = watch.data_version();
            while (!done) {
                const int64_t now = watch.data_version();
                if (now < last) went_back++;
                last = now;
            }
        });
    // Only this thread commits, so two equal reads around an INSERT mean a miss: versions 7, 8, 8
    // would count one.
    int missed = 0;
    int64_t version = watch.data_version();
    for (int i = 0; i < 200; ++i) {
        writer.execute("INSERT INTO t VALUES(1)");
        const int64_t next = watch.data_version();
        if (next == version) missed++;
        version = next;
    }
    // Readers loop until this is set, so it must come before the joins. Nothing between starting
    // and joining them may return early, because destroying a joinable thread ends the program.
    done = true;
    for (auto& reader : readers) reader.join();
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(went_back, 0);
}

}  // namespace
}  // namespace scored
