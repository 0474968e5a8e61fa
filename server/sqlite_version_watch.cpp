#include "sqlite_version_watch.h"

#include <sqlite3.h>

namespace scored {
namespace {

// SQLite maps its shared memory in regions of this size; the header opens the first one.
constexpr int wal_index_region_bytes = 32 * 1024;

}  // namespace

SqliteVersionWatch::SqliteVersionWatch(const std::string& path,
                                       std::chrono::milliseconds busy_timeout)
    : db_(path, Database::Mode::read_only, busy_timeout),
      version_query_(db_, "PRAGMA data_version") {}

int64_t SqliteVersionWatch::data_version() {
    if (header_) {
        const uint64_t before = sequence_.load(std::memory_order_acquire);
        if (before % 2 == 0) {
            const Header live = live_header();
            bool same = true;
            for (size_t i = 0; i < header_words; ++i)
                same = same && live[i] == seen_header_[i].load(std::memory_order_relaxed);
            const int64_t version = seen_version_.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (same && sequence_.load(std::memory_order_relaxed) == before) return version;
        }
    }
    return ask_sqlite();
}

SqliteVersionWatch::Header SqliteVersionWatch::live_header() const {
    Header words{};
    // Written by other processes' commits, and perhaps being written now: a torn read only
    // differs from what was seen, and sends the caller to SQLite.
    for (size_t i = 0; i < header_words; ++i)
        words[i] = __atomic_load_n(&header_[i], __ATOMIC_ACQUIRE);
    return words;
}

int64_t SqliteVersionWatch::ask_sqlite() {
    std::lock_guard lock(asking_);
    // The header is read before SQLite is asked, so the answer is at least as new as it.
    const bool mapped = header_ != nullptr;
    const Header header = mapped ? live_header() : Header{};
    const int64_t version = version_query_.reset().step() ? version_query_.column_int(0) : 0;
    version_query_.reset();  // ends the read transaction
    sqlite_reads_++;
    if (!mapped) {
        // The connection maps the shared memory on its first read.
        map_header();
        return version;
    }
    ++publications_;
    sequence_.store(2 * publications_ - 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (size_t i = 0; i < header_words; ++i)
        seen_header_[i].store(header[i], std::memory_order_relaxed);
    seen_version_.store(version, std::memory_order_relaxed);
    sequence_.store(2 * publications_, std::memory_order_release);
    return version;
}

// SQLite's own mapping of the first region, through the file's VFS methods; it stays valid
// while the connection is open. Without it (no shared memory, an older VFS) every call asks.
void SqliteVersionWatch::map_header() {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db_.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file) !=
            SQLITE_OK ||
        !file || !file->pMethods || file->pMethods->iVersion < 2 || !file->pMethods->xShmMap)
        return;
    void volatile* region = nullptr;
    if (file->pMethods->xShmMap(file, 0, wal_index_region_bytes, 0, &region) == SQLITE_OK)
        header_ = static_cast<const volatile uint64_t*>(region);
}

}  // namespace scored
