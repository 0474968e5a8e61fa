#pragma once
// The data version of an SQLite database in WAL mode, cheap enough to read for every request,
// from any thread. It changes with every commit, by this process or another (an operator's
// command). Asking SQLite ("PRAGMA data_version") takes a read transaction with its file locks;
// but every commit also rewrites the WAL index header, which all connections share through the
// database's "-shm" file, and a commit is visible to readers exactly once that header shows it.
// So SQLite is asked only when the header differs from the one seen when it was last asked.
// Where the header cannot be reached, SQLite is asked every time.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "sqlite_handle.h"

namespace scored {

class SqliteVersionWatch {
public:
    // Opens a read-only connection of its own; throws when the database cannot be opened.
    SqliteVersionWatch(const std::string& path, std::chrono::milliseconds busy_timeout);
    SqliteVersionWatch(const SqliteVersionWatch&) = delete;
    SqliteVersionWatch& operator=(const SqliteVersionWatch&) = delete;

    // Any thread; throws when the database cannot be read.
    int64_t data_version();
    // How often SQLite itself was asked.
    int64_t sqlite_reads() const { return sqlite_reads_; }

private:
    // The WAL index header: its first copy, as 64-bit words.
    static constexpr size_t header_words = 6;
    using Header = std::array<uint64_t, header_words>;

    Header live_header() const;
    int64_t ask_sqlite();
    void map_header();

    Database db_;
    Statement version_query_;
    std::mutex asking_;
    const volatile uint64_t* header_ = nullptr;  // SQLite's own mapping, while db_ is open
    // What SQLite answered, and the header seen just before: published under a sequence
    // number that is odd while they change, and before they were first published.
    std::atomic<uint64_t> sequence_ = 1;
    uint64_t publications_ = 0;
    std::array<std::atomic<uint64_t>, header_words> seen_header_{};
    std::atomic<int64_t> seen_version_ = 0;
    std::atomic<int64_t> sqlite_reads_ = 0;
};

}  // namespace scored
