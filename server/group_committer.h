#pragma once
// Group commit: request threads hand their writes to one writer thread, which runs everything
// pending in a single transaction and reports each write only once that transaction is
// committed. Many writes then share one sync of the log, and no request thread waits for it.
// The queue is bounded, and a write nobody waits for any more (its request was answered 503
// at its deadline) is dropped before it reaches the database.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "score_store.h"

namespace scored {

// Called on the writer thread once the write is committed; nullopt when its transaction failed.
using WriteDone = std::function<void(std::optional<WriteOutcome>)>;
// Asked just before the write goes to the database: false drops it.
using StillWanted = std::function<bool()>;

class GroupCommitter {
public:
    // `store` is opened as the writer.
    GroupCommitter(std::unique_ptr<ScoreStore> store, size_t max_queued,
                   std::function<void(const std::string&)> report_failure);
    ~GroupCommitter();
    GroupCommitter(const GroupCommitter&) = delete;
    GroupCommitter& operator=(const GroupCommitter&) = delete;

    // False when the queue is full or the committer has finished (`done` is not called).
    bool submit(Write write, WriteDone done, StillWanted still_wanted = {});
    // Commits what is pending, reports it, and stops the writer thread; later submits fail.
    // False when the writer did not stop within `patience` (the database hangs): the thread is
    // then left to the process's exit.
    bool finish(std::chrono::milliseconds patience);
    size_t queued() const;

private:
    struct Pending {
        Write write;
        WriteDone done;
        StillWanted still_wanted;
    };
    void run();
    void commit_batch(std::vector<Pending>& batch);

    std::unique_ptr<ScoreStore> store_;
    size_t max_queued_;
    std::function<void(const std::string&)> report_failure_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable stopped_signal_;
    std::vector<Pending> queue_;
    bool stopping_ = false;
    bool stopped_ = false;
    std::thread thread_;
};

}  // namespace scored
