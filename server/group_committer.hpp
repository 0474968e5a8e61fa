#pragma once
// Group commit: request threads hand their writes to one writer thread, which runs everything
// pending in a single transaction and answers each request only once that transaction is
// committed. Many writes then share one sync of the log.
#include <condition_variable>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "score_store.hpp"
#include "wal_checkpointer.hpp"

namespace scored {

struct RecordWrite {
    std::string list;
    std::string name;
    int64_t score = 0;
    int64_t level = 0;
};

struct CounterHit {
    std::string counter;
};

// For a record: 1 when stored, 0 when it was already there. For a counter: the new total.
using WriteOutcome = int64_t;

class GroupCommitter {
public:
    GroupCommitter(const std::string& database_path, Sync sync);
    // Commits what is still pending, then stops the writer thread.
    ~GroupCommitter();
    GroupCommitter(const GroupCommitter&) = delete;
    GroupCommitter& operator=(const GroupCommitter&) = delete;

    // Blocks until the write is committed; throws if the transaction failed.
    WriteOutcome submit(std::variant<RecordWrite, CounterHit> write);

private:
    struct Pending {
        std::variant<RecordWrite, CounterHit> write;
        std::promise<WriteOutcome> outcome;
    };
    void run();
    void commit_batch(std::vector<Pending>& batch);

    Database db_;
    ScoreWriter writer_;
    WalCheckpointer checkpointer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Pending> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace scored
