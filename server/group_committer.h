#pragma once
// Group commit: request threads hand their writes to one writer thread, which runs everything
// pending in a single transaction and reports each write only once that transaction is
// committed. Many writes then share one sync of the log, and no request thread waits for it.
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

class GroupCommitter {
public:
    // Opens the store as its writer (creating the schema); throws when it cannot.
    GroupCommitter(const std::string& location, Sync sync,
                   std::function<void(const std::string&)> report_failure);
    ~GroupCommitter();
    GroupCommitter(const GroupCommitter&) = delete;
    GroupCommitter& operator=(const GroupCommitter&) = delete;

    void submit(Write write, WriteDone done);
    // Commits what is pending, reports it, and stops the writer thread. Later submits fail.
    void finish();

private:
    struct Pending {
        Write write;
        WriteDone done;
    };
    void run();
    void commit_batch(std::vector<Pending>& batch);

    std::unique_ptr<ScoreStore> store_;
    std::function<void(const std::string&)> report_failure_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Pending> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace scored
