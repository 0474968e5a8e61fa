#pragma once
// Copies the write-ahead log back into the database from a thread of its own. Left to SQLite,
// a checkpoint runs inside whichever commit crosses the log size threshold and holds up every
// write waiting in that batch; here the writer never checkpoints (its connection turns automatic
// checkpoints off) and passive checkpoints run beside it without blocking it.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "sqlite_handle.h"

namespace scored {

class WalCheckpointer {
public:
    explicit WalCheckpointer(const std::string& database_path);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

private:
    void run();

    Database db_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace scored
