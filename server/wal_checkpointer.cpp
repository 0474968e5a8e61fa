#include "wal_checkpointer.h"

#include <chrono>

#include "request_log.h"

namespace scored {
namespace {
constexpr auto checkpoint_interval = std::chrono::milliseconds(1000);
// A passive checkpoint never waits for a lock; opening the file may, briefly.
constexpr auto lock_wait = std::chrono::seconds(5);
}

WalCheckpointer::WalCheckpointer(const std::string& database_path)
    : db_(database_path, Database::Mode::read_write, lock_wait), thread_([this] { run(); }) {}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void WalCheckpointer::run() {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, checkpoint_interval, [this] { return stopping_; })) {
        try {
            db_.execute("PRAGMA wal_checkpoint(PASSIVE)");
        } catch (const std::exception& error) {
            // The next round tries again; the log only grows meanwhile.
            log_message(std::string("checkpoint failed: ") + error.what());
        }
    }
}

}  // namespace scored
